# shellcheck shell=bash
# Sourced by every script that deletes a folder it made (build folders, Wine prefixes, temporary
# folders, the guest's images): the one way they delete, safe to run as root.

# remove_tree PATH: deletes PATH (a folder and all in it, or a file or a link), never across a
# mount: it refuses while anything is mounted at or below PATH, and rm stays on PATH's file system
# all the same. rm --one-file-system alone is not enough: a bind mount of the same file system has
# the same device, and rm goes through it (coreutils 9.1 does).
remove_tree() {
  [ -e "$1" ] || [ -L "$1" ] || return 0
  # Each answer ends in a mark, since $(...) drops the newlines a name may end in: without the
  # mark, a tree named "x<newline>" would be looked for, and deleted, as "x".
  local dir name path
  dir=$(dirname -- "$1" && printf x)
  name=$(basename -- "$1" && printf x)
  path=$(realpath -- "${dir%$'\n'x}" && printf x)
  path=${path%$'\n'x}
  path=${path%/}/${name%$'\n'x}
  case $path in
  /?*/?*) ;;
  *)
    echo "refusing to delete $path" >&2
    return 1
    ;;
  esac
  # mountinfo escapes a space, tab, newline and backslash in a mount point as octal. The path goes
  # to awk through the environment: awk -v reads backslash escapes in it, so a path holding a
  # backslash would never match its mount, and rm would go through it.
  if REMOVE_TREE_PATH=$path awk '{
      p = ENVIRON["REMOVE_TREE_PATH"]
      m = $5
      gsub(/\\040/, " ", m); gsub(/\\011/, "\t", m); gsub(/\\012/, "\n", m); gsub(/\\134/, "\\", m)
      if (m == p || index(m, p "/") == 1) found = 1
    } END { exit !found }' /proc/self/mountinfo; then
    echo "not deleting $path: something is mounted in it (findmnt -R $path)" >&2
    return 1
  fi
  rm -rf --one-file-system -- "$path"
}
