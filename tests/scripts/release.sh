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

# ascii_only FILE: every byte of FILE below 0x80, for Notepad under any code page; else the first
# that is not, and 1.
ascii_only() {
  python3 - "$1" <<'PY'
import sys

data = open(sys.argv[1], "rb").read()
bad = next((i for i, b in enumerate(data) if b >= 0x80), None)
if bad is not None:
    print("byte %#x at offset %d (line %d)" % (data[bad], bad, data.count(b"\n", 0, bad) + 1))
sys.exit(0 if bad is None else 1)
PY
}
# The check itself: an en dash, as an editor puts into a heading, is found.
if ascii_only <(printf 'RowVeil 1.1.0 \xe2\x80\x93 2026-12-18\n') >/dev/null; then
  fail "ascii_only passes an en dash"
fi

# The user's changelog (docs/CHANGELOG.txt, shipped as CHANGELOG.txt): plain ASCII text for
# Notepad, a title, then a section for each version, newest first, headed "RowVeil X.Y.Z -
# YYYY-MM-DD" and underlined with dashes; every version CHANGELOG.md dates is there, with its day.
# It speaks to users: none of the developers' words.
ascii_only "$clone/docs/CHANGELOG.txt" >"$tmp/ascii.log" || fail "docs/CHANGELOG.txt is not ASCII: $(cat "$tmp/ascii.log")"
python3 - "$clone/docs/CHANGELOG.txt" "$clone/CHANGELOG.md" <<'PY' || fail "docs/CHANGELOG.txt is not a user's changelog"
import re, sys

lines = open(sys.argv[1], encoding="ascii").read().split("\n")
problems = []
if not (lines[0].startswith("RowVeil") and lines[1] == "=" * len(lines[0])):
    problems.append("the title %r is not underlined with =" % lines[0])
for i, line in enumerate(lines):
    if len(line) > 72:
        problems.append("line %d is %d characters long" % (i + 1, len(line)))
    if line != line.rstrip():
        problems.append("line %d ends in blanks" % (i + 1))
# Each section: (version, day, heading, the line it starts on).
sections = []
for i, line in enumerate(lines):
    m = re.fullmatch(r"RowVeil (\d+)\.(\d+)\.(\d+) - (\d{4}-\d{2}-\d{2})", line)
    if m:
        sections.append(((int(m[1]), int(m[2]), int(m[3])), m[4], line, i))
        if lines[i + 1] != "-" * len(line):
            problems.append("the heading %r is not underlined with as many dashes" % line)
    elif line.startswith("RowVeil ") and " - " in line:
        problems.append("a heading not of the form 'RowVeil X.Y.Z - YYYY-MM-DD': %r" % line)
for n, (_, _, heading, first) in enumerate(sections):
    last = sections[n + 1][3] if n + 1 < len(sections) else len(lines)
    if not any(line.startswith("- ") for line in lines[first:last]):
        problems.append("the section %r lists no change" % heading)
if not sections:
    problems.append("it has no section")
if sections != sorted(sections, reverse=True):
    problems.append("its sections are not newest first: %s" % [s[2] for s in sections])
if [s[1] for s in sections] != sorted((s[1] for s in sections), reverse=True):
    problems.append("its sections' days are not newest first: %s" % [s[2] for s in sections])
days = {"%d.%d.%d" % s[0]: s[1] for s in sections}
for version, day in re.findall(r"^## \[(\d+\.\d+\.\d+)\] - (\S+)$", open(sys.argv[2], encoding="utf-8").read(), re.M):
    if days.get(version) != day:
        problems.append("CHANGELOG.md dates %s %s, it %s" % (version, day, days.get(version, "has no section")))
text = "\n".join(lines)
for word in ["`", "Wine", "median", "thread", ".cpp", "CMakeLists", "ctest", "CHANGELOG.md", "Keep a Changelog"]:
    if word in text:
        problems.append("a developer's word: %r" % word)
print("\n".join(problems))
sys.exit(1 if problems else 0)
PY
# The first release's section, as it came out.
grep -qxF "RowVeil 1.0.0 - 2026-12-15" "$clone/docs/CHANGELOG.txt" || fail "docs/CHANGELOG.txt has no section 'RowVeil 1.0.0 - 2026-12-15'"
echo "ok: docs/CHANGELOG.txt is a user's changelog in ASCII, with a section for each version CHANGELOG.md dates"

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

# Refused, and nothing written to dist/: all but the last before anything is built. Each case: what
# it does to the clone, and the words the refusal must hold.
refusals=(
  "an edited tracked file|echo '# edited' >>README.md|not committed"
  "a new file not committed|touch stray.txt|not committed"
  "a version without a CHANGELOG entry|sed -i 's/^\(project(RowVeil VERSION \)[0-9.]*/\19.9.9/' CMakeLists.txt && git_in commit -qam bump|no entry '## [9.9.9] - YYYY-MM-DD'"
  "an entry dated the day after its commit|set_entry_day $day_after && git_in commit -qam redate|dated $day_after"
  "a commit made on the entry's day by its own clock, the day before in UTC|committed_at='@$((day - 3600)) +0200' git_in commit -q --amend --no-edit|made on $day_before (UTC)"
  "a commit written on the entry's day, committed the day after|committed_at='@$((day + 86400 + 3600)) -0500' git_in commit -q --amend --no-edit|made on $day_after (UTC)"
  "no section for the version in docs/CHANGELOG.txt|sed -i '/^RowVeil ${version//./\\.} - /d' docs/CHANGELOG.txt && git_in commit -qam unlisted|docs/CHANGELOG.txt has no section 'RowVeil $version - $entry_day'"
  "a docs/CHANGELOG.txt section dated another day than the entry|sed -i 's/^RowVeil ${version//./\\.} - .*/RowVeil $version - $day_before/' docs/CHANGELOG.txt && git_in commit -qam redate-section|section is dated $day_before, but its CHANGELOG.md entry $entry_day"
  "an exe that names a network DLL to load|echo '[[maybe_unused]] static const bool Planted = GetTickCount() == 1 && LoadLibraryA(\"wininet.dll\");' >>src/WinMain.cpp && git_in commit -qam plant|RowVeil.exe fails tests/pe/check-exe"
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
want = ["RowVeil.exe", "README.txt", "CHANGELOG.txt", "LICENSE.txt", "SHA256SUMS"]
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
for pair in "CHANGELOG.txt docs/CHANGELOG.txt" "LICENSE.txt LICENSE"; do
  read -r packed source <<<"$pair"
  cmp -s "$unpacked/$packed" <(sed 's/$/\r/' "$clone/$source") || fail "$packed is not $source with CRLF line ends"
done
cmp -s "$unpacked/README.txt" <(sed "s/@VERSION@/$version/g; s/@COMMIT@/$base/g; s/\$/\r/" "$clone/docs/README.txt") ||
  fail "README.txt is not docs/README.txt with the version and commit filled in and CRLF line ends"
if ! grep -q "^MIT License" "$unpacked/LICENSE.txt" || ! grep -q "the RowVeil authors" "$unpacked/LICENSE.txt"; then
  fail "LICENSE.txt is not the MIT licence of the RowVeil authors"
fi
for text in README.txt CHANGELOG.txt LICENSE.txt SHA256SUMS; do
  ascii_only "$unpacked/$text" >"$tmp/ascii.log" || fail "$text is not ASCII: $(cat "$tmp/ascii.log")"
done
# The user's changelog, not the developers': it tells of the version released, and of 1.0.0.
changes=$(tr -d '\r' <"$unpacked/CHANGELOG.txt")
grep -qxF "RowVeil $version - $entry_day" <<<"$changes" || fail "CHANGELOG.txt has no section 'RowVeil $version - $entry_day'"
grep -qxF "RowVeil 1.0.0 - 2026-12-15" <<<"$changes" || fail "CHANGELOG.txt has no section 'RowVeil 1.0.0 - 2026-12-15'"
if grep -qF "## [" <<<"$changes"; then fail "CHANGELOG.txt is the developers' CHANGELOG.md"; fi
echo "ok: the archive holds the exe, README.txt, CHANGELOG.txt (docs/CHANGELOG.txt), LICENSE.txt and SHA256SUMS, dated at the commit, in ASCII"

# What a user holds names the version and the whole commit it was built from, with nothing left
# to fill in.
readme=$(tr -d '\r' <"$unpacked/README.txt")
grep -qF "RowVeil $version," <<<"$readme" || fail "README.txt does not name RowVeil $version"
grep -qF "RowVeil-$version-win32.zip" <<<"$readme" || fail "README.txt does not name the zip $name.zip"
grep -qxF "$base" <<<"$readme" || fail "README.txt does not name the commit $base on a line of its own"
if grep -qE "@(VERSION|COMMIT)@" <<<"$readme"; then fail "README.txt still holds a mark to fill in"; fi
echo "ok: README.txt names RowVeil $version and commit $base"

# What a Windows user runs into, each answered in README.txt: the trap, and words of the answer
# (matched with the lines joined, wherever the text wraps).
answers=(
  "an autostart shortcut set to Minimized|as a \"Normal window\""
  "deleting the folder while it runs|Stop RowVeil first"
  "no lines to be seen|I see no lines"
  "not knowing whether it runs|Is it running?"
  "Windows 11's shorter menu|\"Show more options\" first"
  "a zip blocked as downloaded|tick \"Unblock\""
  "Vista and 7's warning|\"Open File - Security Warning\""
  "the warning of Windows 8 and later|\"Windows protected your PC\""
  "checking a sum on Windows|certutil -hashfile"
  "sums in the zip taken for proof of origin|undamaged, not that they are the ones released"
  "an overlay started as administrator|started with \"Run as administrator\""
  "lines too faint to be seen at first|darken the screen by only about 2 percent"
  "looking for the faint lines|look at a white area"
  "starting it again to see whether it runs|Do not start RowVeil.exe again to check"
  "lines that stay after a second start|If the lines stay, end RowVeil in Task Manager"
  "updating to a new version|Updating to a new version"
  "replacing the exe of an old version|Replace RowVeil.exe with the new one"
  "where to unpack a new version|unpack it over the old folder"
  "whether it goes on the network|It never uses the network"
)
flat=$(tr -s ' \n' '  ' <<<"$readme")
for answer in "${answers[@]}"; do
  IFS='|' read -r what words <<<"$answer"
  grep -qF "$words" <<<"$flat" || fail "README.txt does not answer $what (no '$words')"
done
echo "ok: README.txt answers ${#answers[@]} things a Windows user runs into"
# Where a user who sees no lines reads first, at the start itself: step 3 of "Starting it" says
# they are faint and where to look, and that a second start is no way to check.
step=$(awk '/^3\. Double-click RowVeil\.exe/ { on = 1 } on && /^$/ { exit } on' <<<"$readme" | tr -s ' \n' '  ')
for words in "look at a white area" "starting it again switches it off"; do
  grep -qF "$words" <<<"$step" || fail "step 3 of README.txt's \"Starting it\" does not say '$words': $step"
done
echo "ok: README.txt's step 3 says the lines are faint and where to look"

# The sums inside: of the other four files, with CRLF line ends for Notepad, which GNU sha256sum -c
# reads as they are. Beside the zip: the zip alone, so that a download folder holding just the
# two checks.
(cd "$unpacked" && sha256sum --strict --quiet -c SHA256SUMS) || fail "SHA256SUMS inside the zip does not match its files"
[ "$(tr -d '\r' <"$unpacked/SHA256SUMS" | cut -d' ' -f3)" = "$(printf '%s\n' RowVeil.exe README.txt CHANGELOG.txt LICENSE.txt)" ] ||
  fail "SHA256SUMS inside the zip lists $(cut -d' ' -f3 "$unpacked/SHA256SUMS")"
[ "$(grep -c $'\r$' "$unpacked/SHA256SUMS")" = "$(wc -l <"$unpacked/SHA256SUMS")" ] ||
  fail "SHA256SUMS inside the zip does not end every line in CRLF"
download=$tmp/download
mkdir "$download"
cp "$zip" "$clone/dist/SHA256SUMS" "$download/"
(cd "$download" && sha256sum --strict -c SHA256SUMS) >"$tmp/download.log" 2>&1 ||
  fail "sha256sum -c SHA256SUMS fails beside the zip alone: $(cat "$tmp/download.log")"
[ "$(cat "$clone/dist/SHA256SUMS")" = "$(cd "$clone/dist" && sha256sum "$name.zip")" ] ||
  fail "dist/SHA256SUMS is not the zip's sum alone: $(cat "$clone/dist/SHA256SUMS")"
echo "ok: both SHA256SUMS match, the outer one in a folder with just the zip"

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

# Its version resource's strings, read as Windows reads them: the copyright is LICENSE's line, and
# the description is the name the user's README says Task Manager shows.
strings=$(python3 - "$exe" <<'PY'
import struct, sys

data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
sections, opt_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
opt = pe + 24
dirs = opt + (96 if struct.unpack_from("<H", data, opt)[0] == 0x10B else 112)
resources = struct.unpack_from("<I", data, dirs + 16)[0]
spans = [struct.unpack_from("<IIII", data, opt + opt_size + 40 * i + 8) for i in range(sections)]


def at(rva):
    for vsize, va, rawsize, raw in spans:
        if va <= rva < va + max(vsize, rawsize):
            return raw + rva - va
    sys.exit("RVA %#x outside every section" % rva)


def entry(directory, wanted=None):
    # The first entry of a resource directory, or the one of id WANTED.
    off = at(resources + directory)
    for i in range(sum(struct.unpack_from("<HH", data, off + 12))):
        name, target = struct.unpack_from("<II", data, off + 16 + 8 * i)
        if wanted is None or name == wanted:
            return target & 0x7FFFFFFF
    sys.exit("no resource of type %s" % wanted)


RT_VERSION = 16
rva, size = struct.unpack_from("<II", data, at(resources + entry(entry(entry(0, RT_VERSION)))))
blob = data[at(rva):at(rva) + size]


def align(n):
    return (n + 3) & ~3


def walk(off, end, path):
    # Each block: its length, its value's length (in characters when it is text), whether it is
    # text, its key, its value, then its children, each on a 4-byte boundary.
    while off < end:
        length, value_length, text = struct.unpack_from("<HHH", blob, off)
        key_end = off + 6
        while blob[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = blob[off + 6:key_end].decode("utf-16-le")
        value = align(key_end + 2)
        value_end = value + (2 * value_length if text else value_length)
        if path[:2] == ["VS_VERSION_INFO", "StringFileInfo"] and len(path) == 3:
            print("%s\t%s" % (key, blob[value:value_end].decode("utf-16-le").rstrip("\0")))
        elif len(path) < 3:
            walk(align(value_end), off + length, path + [key])
        off = align(off + length)


walk(0, len(blob), [])
PY
) || fail "the exe's version resource cannot be read: $strings"
holder=$(grep -m1 '^Copyright' "$clone/LICENSE") || fail "LICENSE has no Copyright line"
copyright=$(awk -F'\t' '$1 == "LegalCopyright" { print $2 }' <<<"$strings")
[ "$copyright" = "$holder" ] || fail "the exe's LegalCopyright is '$copyright', not LICENSE's '$holder'"
description=$(awk -F'\t' '$1 == "FileDescription" { print $2 }' <<<"$strings")
if [ -z "$description" ] || ! grep -qF "\"$description\"" <<<"$readme"; then
  fail "README.txt does not give the name Task Manager shows, the exe's description '$description'"
fi
echo "ok: the exe's LegalCopyright is LICENSE's line, and README.txt gives its description \"$description\""

# The same commit built again elsewhere: another source folder, a build folder at another depth,
# another hour (the release was built a while ago), zone and SOURCE_DATE_EPOCH.
second=$tmp/second/build-folder-at-another-depth
(cd "$clone" && cmake --preset win32 -B "$second" >/dev/null)
# Compiled again, not taken from ccache's store: the same bytes must come from the compiler.
TZ=Pacific/Kiritimati SOURCE_DATE_EPOCH=86400 CCACHE_DISABLE=1 cmake --build "$second" --target RowVeil >/dev/null
if ! cmp -s "$exe" "$second/RowVeil.exe"; then
  fail "two builds of one commit differ (offset, octal bytes): $(cmp -l "$exe" "$second/RowVeil.exe" | head -20)"
fi
echo "ok: a second build at another path is byte for byte the released exe ($(sha256sum "$exe" | cut -c1-64))"
