#!/usr/bin/env bash
# scripts/release on a fresh clone of this tree: it refuses what it must not release, and what it
# writes is what a user needs and can check. Its exe is also built a second time, from another
# folder, at another hour, with another time zone and SOURCE_DATE_EPOCH, and must be the same bytes.
source "$(dirname "$0")/lib.sh"
git -C "$ROOT" rev-parse --git-dir >/dev/null 2>&1 || { echo "skipped: not a git checkout"; exit "$SKIP"; }
command -v i686-w64-mingw32-g++-posix >/dev/null || { echo "skipped: no i686 MinGW-w64"; exit "$SKIP"; }

# Big (two builds): under build/, and gone whatever way the test ends.
tmp=$(mktemp -d "$ROOT/build/release-test.XXXXXX")
trap 'remove_tree "$tmp"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# The clone: this tree as it is (what it would commit), as one commit at a fixed time.
clone=$tmp/clone
mkdir "$clone"
(
  cd "$ROOT" || exit
  git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
    if [ -f "$f" ]; then printf '%s\0' "$f"; fi
  done | tar --null -T - -cf -
) | tar -xf - -C "$clone"
commit_time=1767225600 # 2026-01-01 00:00:00 UTC
git_in() {
  GIT_AUTHOR_DATE="@$commit_time +0000" GIT_COMMITTER_DATE="@$commit_time +0000" \
    git -C "$clone" -c user.name=test -c user.email=test@invalid -c commit.gpgsign=false "$@"
}
git_in init -q
git_in add -A
git_in commit -qm release-test
base=$(git_in rev-parse HEAD)
version=$(sed -n 's/^project(RowVeil VERSION \([0-9.]*\).*/\1/p' "$clone/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

# Refused before anything is built, and nothing written to dist/. Each case: what it does to the
# clone, and the words the refusal must hold.
refusals=(
  "an edited tracked file|echo '# edited' >>README.md|not committed"
  "a new file not committed|touch stray.txt|not committed"
  "a version without a CHANGELOG entry|sed -i 's/^\(project(RowVeil VERSION \)[0-9.]*/\19.9.9/' CMakeLists.txt && git_in commit -qam bump|no entry '## 9.9.9'"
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

"$clone/scripts/release" >"$tmp/release.log" 2>&1 || fail "scripts/release failed: $(tail -20 "$tmp/release.log")"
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
