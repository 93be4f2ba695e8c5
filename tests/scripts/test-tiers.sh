#!/usr/bin/env bash
# scripts/test runs the tiers it is given: it refuses a tier it does not know, asks scripts/setup
# for the package groups of the named tiers alone, and stops with the one command to run as root
# when a tier needs a tree outside the clone that is not built and this user may not build it.
source "$(dirname "$0")/lib.sh"
[ "$(id -u)" -eq 0 ] || { echo "skipped: runs scripts/test as another user, which needs root"; exit "$SKIP"; }
tmp=$(mktemp -d)
trap 'remove_tree "$tmp"' EXIT
chmod 755 "$tmp"
clone=$tmp/clone
mkdir -p "$clone/scripts/lib"
cp "$ROOT/scripts/test" "$ROOT/scripts/wine10" "$ROOT/scripts/guest" "$clone/scripts/"
cp "$ROOT"/scripts/lib/*.sh "$clone/scripts/lib/"
# What the tiers would install is as far as a run gets here.
cat >"$clone/scripts/setup" <<'STUB'
#!/usr/bin/env bash
echo "setup: $*"
exit 42
STUB
chmod 755 "$clone/scripts/setup"
mkdir -m 755 "$tmp/cache"
chown -R nobody:nogroup "$clone"
export ROWVEIL_CACHE=$tmp/cache

# USER|ARGS|STATUS|OUTPUT: scripts/test ARGS run as USER ends with STATUS and prints OUTPUT.
cases=(
  "root|nope|2|no tier 'nope'"
  "root|host -- -R x|42|setup: build desktop"
  "root|fuzz pe release|42|setup: build fuzz"
  "root|win32 host|42|setup: build desktop cache"
  "root||42|setup: build desktop fuzz wine cache"
  "nobody|host|42|setup: build desktop"
  "nobody|win32|1|run 'sudo scripts/guest build' once"
  "nobody|pe display-wine10|1|run 'sudo scripts/wine10 build' once"
)
for row in "${cases[@]}"; do
  IFS='|' read -r user args status output <<<"$row"
  read -ra words <<<"$args"
  run=(bash "$clone/scripts/test" "${words[@]}")
  [ "$user" = root ] || run=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$tmp" "${run[@]}")
  got=0
  out=$("${run[@]}" 2>&1) || got=$?
  [ "$got" -eq "$status" ] || fail "scripts/test $args as $user ended with $got, not $status: $out"
  grep -qF -- "$output" <<<"$out" || fail "scripts/test $args as $user did not say \"$output\": $out"
  echo "ok: scripts/test $args as $user: $output"
done

# Once the tree is built, any user runs the tier that needs it.
image=$(bash "$clone/scripts/guest" image)
mkdir -p "$image"
touch "$image/ready"
got=0
out=$(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$tmp" bash "$clone/scripts/test" win32 2>&1) ||
  got=$?
[ "$got" -eq 42 ] && grep -qxF "setup: build cache" <<<"$out" ||
  fail "a user's run of a built image did not go on to setup ($got): $out"
echo "ok: a user runs a tier whose tree is built"
