#!/usr/bin/env bash
# scripts/setup installs every package of the groups it is given: a group written over several
# lines loses none of them (a fresh machine once got no cross compiler, as the build group's
# second line was dropped), no group means all of them, and an unknown group is refused.
source "$(dirname "$0")/lib.sh"
setup=$ROOT/scripts/setup

# GROUP|PACKAGES: what --list GROUP must print, among the rest; from both lines of a group, and
# the last word of each group.
cases=(
  "build|cmake g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64"
  "fuzz|clang libclang-rt-14-dev"
  "desktop|xvfb xserver-xorg-video-dummy x11-xserver-utils"
  "wine|wine64 imagemagick"
  "cache|debootstrap qemu-system-x86 e2fsprogs"
  "|g++-mingw-w64-i686 clang x11-xserver-utils wine64 e2fsprogs"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name wanted <<<"$row"
  listed=$(bash "$setup" --list $name) || fail "scripts/setup --list $name failed"
  for package in $wanted; do
    grep -qxF "$package" <<<"$listed" || fail "scripts/setup --list $name leaves out $package: $(echo $listed)"
  done
  echo "ok: scripts/setup --list ${name:-(every group)} has $wanted"
done

status=0
out=$(bash "$setup" --list nope 2>&1) || status=$?
[ "$status" -eq 2 ] && grep -q '^usage:' <<<"$out" || fail "an unknown group was not refused ($status): $out"
echo "ok: an unknown group is refused"
