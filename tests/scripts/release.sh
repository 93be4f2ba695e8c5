#!/usr/bin/env bash
# scripts/release on a fresh clone of this tree: it refuses what it must not release, and what it
# writes is what a user needs and can check. Its exe is also built a second time, from another
# folder, at another hour, with another time zone and SOURCE_DATE_EPOCH, and must be the same bytes.
# The clone's commit is made on the day CHANGELOG.md gives the version, as a release commit is.
source "$(dirname "$0")/lib.sh"
git -C "$ROOT" rev-parse --git-dir >/dev/null 2>&1 || { echo "skipped: not a git checkout"; exit "$SKIP"; }
command -v i686-w64-mingw32-g++-posix >/dev/null || { echo "skipped: no i686 MinGW-w64"; exit "$SKIP"; }

# Big (two builds): under build/, and gone whatever way the test ends.
tmp=$(mktemp -d "$ROOT/build/release-test.XXXXXX")
trap 'remove_tree "$tmp"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# The clone: this tree as it is (what it would commit), as one commit.
clone=$tmp/clone
mkdir "$clone"
(
  cd "$ROOT" || exit
  git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
    if [ -f "$f" ]; then printf '%s\0' "$f"; fi
  done | tar --null -T - -cf -
) | tar -xf - -C "$clone"
version=$(sed -n 's/^project(RowVeil VERSION \([0-9.]*\).*/\1/p' "$clone/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

# The changelog in Keep a Changelog's form: what is to come first, then each version with its day,
# each change under a kind of change.
python3 - "$clone/CHANGELOG.md" <<'PY' || fail "CHANGELOG.md is not in Keep a Changelog's form"
import re, sys

lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
kinds = {"Added", "Changed", "Deprecated", "Removed", "Fixed", "Security"}
problems = []
if lines[0] != "# Changelog":
    problems.append("the title is %r" % lines[0])
text = " ".join(lines)
if "Keep a Changelog" not in text or "Semantic Versioning" not in text:
    problems.append("it does not say it follows Keep a Changelog and Semantic Versioning")
versions = [line for line in lines if line.startswith("## ")]
if not versions or versions[0] != "## [Unreleased]":
    problems.append("it does not begin with ## [Unreleased]")
for line in versions[1:]:
    if not re.fullmatch(r"## \[\d+\.\d+\.\d+\] - \d{4}-\d{2}-\d{2}", line):
        problems.append("a version heading %r" % line)
under_kind = False
for line in lines:
    if line.startswith("## "):
        under_kind = False
    elif line.startswith("### "):
        under_kind = line[4:] in kinds
        if not under_kind:
            problems.append("a kind of change %r" % line)
    elif line.startswith("- ") and not under_kind:
        problems.append("a change under no kind: %r" % line[:60])
print("\n".join(problems))
sys.exit(1 if problems else 0)
PY
echo "ok: CHANGELOG.md is in Keep a Changelog's form"

# The commit is made an hour into the version's day in UTC, which is still the day before by the
# committer's clock (-0500) and in the zone the release runs in: only the UTC day is the entry's.
entry_day=$(sed -n "s/^## \[${version//./\\.}\] - \([0-9-]*\)\$/\1/p" "$clone/CHANGELOG.md" | head -1)
[ -n "$entry_day" ] || fail "CHANGELOG.md has no entry '## [$version] - YYYY-MM-DD' to release"
day=$(date -u -d "$entry_day" +%s)
commit_time=$((day + 3600))
day_before=$(date -u -d "@$((day - 86400))" +%F)
day_after=$(date -u -d "@$((day + 86400))" +%F)
release_zone=America/Los_Angeles
[ "$(TZ=$release_zone date -d "@$commit_time" +%F)" = "$day_before" ] || fail "no zone data for $release_zone"
# git_in GIT-ARGS...: git in the clone, committing at commit_time unless committed_at says otherwise.
git_in() {
  GIT_AUTHOR_DATE="@$commit_time -0500" GIT_COMMITTER_DATE="${committed_at:-@$commit_time -0500}" \
    git -C "$clone" -c user.name=test -c user.email=test@invalid -c commit.gpgsign=false "$@"
}
# set_entry_day DAY: dates the version's entry in the clone's CHANGELOG.md DAY.
set_entry_day() {
  sed -i "s/^## \[${version//./\\.}\] - .*/## [$version] - $1/" "$clone/CHANGELOG.md"
}
git_in init -q
git_in add -A
git_in commit -qm release-test
base=$(git_in rev-parse HEAD)

# Refused before anything is built, and nothing written to dist/. Each case: what it does to the
# clone, and the words the refusal must hold.
refusals=(
  "an edited tracked file|echo '# edited' >>README.md|not committed"
  "a new file not committed|touch stray.txt|not committed"
  "a version without a CHANGELOG entry|sed -i 's/^\(project(RowVeil VERSION \)[0-9.]*/\19.9.9/' CMakeLists.txt && git_in commit -qam bump|no entry '## [9.9.9] - YYYY-MM-DD'"
  "an entry dated the day after its commit|set_entry_day $day_after && git_in commit -qam redate|dated $day_after"
  "a commit made on the entry's day by its own clock, the day before in UTC|committed_at='@$((day - 3600)) +0200' git_in commit -q --amend --no-edit|made on $day_before (UTC)"
  "a commit written on the entry's day, committed the day after|committed_at='@$((day + 86400 + 3600)) -0500' git_in commit -q --amend --no-edit|made on $day_after (UTC)"
)
for case in "${refusals[@]}"; do
  IFS='|' read -r what change words <<<"$case"
  (cd "$clone" && eval "$change")
  if "$clone/scripts/release" >"$tmp/refused.log" 2>&1; then
    fail "released with $what"
  fi
  grep -qF "$words" "$tmp/refused.log" || fail "with $what, no '$words' in: $(cat "$tmp/refused.log")"
  [ ! -e "$clone/dist" ] || fail "with $what, dist/ was written"
  git_in reset -q --hard "$base"
  git_in clean -qfd
  echo "ok: refuses $what"
done

TZ=$release_zone "$clone/scripts/release" >"$tmp/release.log" 2>&1 ||
  fail "scripts/release failed: $(tail -20 "$tmp/release.log")"
name=RowVeil-$version-win32
zip=$clone/dist/$name.zip
grep -qF "archive: dist/$name.zip ($(stat -c %s "$zip") bytes)" "$tmp/release.log" ||
  fail "it did not print the archive and its size: $(tail -8 "$tmp/release.log")"
grep -qF "$(sha256sum "$zip" | cut -d' ' -f1)  $name.zip" "$tmp/release.log" || fail "it did not print the zip's SHA-256"
[ "$(ls -A "$clone/dist")" = "$(printf '%s\n' "$name.zip" SHA256SUMS)" ] || fail "dist/ holds $(ls -A "$clone/dist")"
[ -z "$(ls -d "$clone"/build/release.* 2>/dev/null)" ] || fail "the release's work folder was left behind"
echo "ok: scripts/release wrote $name.zip and SHA256SUMS and printed them"

# The archive: its entries in order, dated at the commit, with a plain file's attributes; the text
# files for Notepad (CRLF) and the same as the repository's.
unpacked=$tmp/unpacked
python3 - "$zip" "$unpacked" "$commit_time" <<'PY' || fail "the archive is not as it should be"
import sys, time, zipfile

path, out, commit_time = sys.argv[1], sys.argv[2], int(sys.argv[3])
want = ["RowVeil.exe", "README.txt", "LICENSE.txt", "SHA256SUMS"]
# DOS times keep even seconds.
when = tuple(time.gmtime(commit_time - commit_time % 2)[:6])
ok = True
with zipfile.ZipFile(path) as z:
    infos = z.infolist()
    names = [i.filename for i in infos]
    if names != want:
        print("entries %s, not %s" % (names, want))
        ok = False
    for i in infos:
        if (i.date_time, i.create_system, i.external_attr) != (when, 0, 0x20):
            print("%s: date %s, system %d, attributes %#x" % (i.filename, i.date_time, i.create_system,
                                                               i.external_attr))
            ok = False
    z.extractall(out)
sys.exit(0 if ok else 1)
PY
for pair in "README.txt docs/README.txt" "LICENSE.txt LICENSE"; do
  read -r packed source <<<"$pair"
  cmp -s "$unpacked/$packed" <(sed 's/$/\r/' "$clone/$source") || fail "$packed is not $source with CRLF line ends"
done
if ! grep -q "^MIT License" "$unpacked/LICENSE.txt" || ! grep -q "the RowVeil authors" "$unpacked/LICENSE.txt"; then
  fail "LICENSE.txt is not the MIT licence of the RowVeil authors"
fi
echo "ok: the archive holds the exe, README.txt, LICENSE.txt and SHA256SUMS, dated at the commit"

# The sums: inside, of the other three files; beside, of the zip and the same three.
(cd "$unpacked" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS inside the zip does not match its files"
[ "$(cut -d' ' -f3 "$unpacked/SHA256SUMS")" = "$(printf '%s\n' RowVeil.exe README.txt LICENSE.txt)" ] ||
  fail "SHA256SUMS inside the zip lists $(cut -d' ' -f3 "$unpacked/SHA256SUMS")"
[ "$(cat "$clone/dist/SHA256SUMS")" = "$(sha256sum "$zip" | sed "s| .*|  $name.zip|"; cat "$unpacked/SHA256SUMS")" ] ||
  fail "dist/SHA256SUMS is not the zip's sum and the sums inside: $(cat "$clone/dist/SHA256SUMS")"
echo "ok: both SHA256SUMS match"

# The exe: the shipped kind, and carrying the version the archive is named by.
exe=$unpacked/RowVeil.exe
python3 "$ROOT/tests/pe/check-exe" "$exe" i686 >"$tmp/pe.log" || fail "the exe inside: $(cat "$tmp/pe.log")"
resources=$(i686-w64-mingw32-windres -i "$exe" -O rc)
for key in FileVersion ProductVersion; do
  grep -qF "VALUE \"$key\", \"$version\"" <<<"$resources" || fail "the exe's $key is not $version"
done
grep -qF "FILEVERSION ${version//./, }, 0" <<<"$resources" || fail "the exe's FILEVERSION is not $version"
grep -qF "name=\"\"RowVeil\"\" version=\"\"$version.0\"\"" <<<"$resources" || fail "the manifest's version is not $version.0"
echo "ok: the exe inside is a 32-bit GUI exe of version $version"

# The same commit built again elsewhere: another source folder, a build folder at another depth,
# another hour (the release was built a while ago), zone and SOURCE_DATE_EPOCH.
second=$tmp/second/build-folder-at-another-depth
(cd "$clone" && cmake --preset win32 -B "$second" >/dev/null)
TZ=Pacific/Kiritimati SOURCE_DATE_EPOCH=86400 cmake --build "$second" --target RowVeil >/dev/null
if ! cmp -s "$exe" "$second/RowVeil.exe"; then
  fail "two builds of one commit differ (offset, octal bytes): $(cmp -l "$exe" "$second/RowVeil.exe" | head -20)"
fi
echo "ok: a second build at another path is byte for byte the released exe ($(sha256sum "$exe" | cut -c1-64))"
