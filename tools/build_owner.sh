#!/usr/bin/env bash
# Stops a build in a build directory that holds what the user cannot write (left by a make as
# root, then make as oneself), where CMake or the compiler would fail with "Cannot open file
# for write" or "Permission denied". Says so in one line, with the fix. Root builds anywhere.
#   tools/build_owner.sh BUILD_DIR
# With --give-back (run by make install, which builds first), root hands what it made in a
# user's build directory back to that user, whose next make would otherwise stop here.
#   tools/build_owner.sh --give-back BUILD_DIR
set -euo pipefail
give_back=no
if [ "${1:-}" = --give-back ]; then give_back=yes; shift; fi
build=${1:?usage: tools/build_owner.sh [--give-back] BUILD_DIR}
[ -e "$build" ] || exit 0
if [ "$give_back" = yes ]; then
  [ "$(id -u)" -eq 0 ] || exit 0
  owner=$(stat -c %u:%g "$build")
  [ "${owner%%:*}" -eq 0 ] || chown -R --from=0 "$owner" "$build"
  exit 0
fi
[ "$(id -u)" -eq 0 ] && exit 0
foreign=$(find "$build" ! -writable -print -quit 2>/dev/null || true)
[ -z "$foreign" ] && exit 0
owner=$(stat -c %U "$foreign" 2>/dev/null || echo "another user")
where=$(cd "$build" && pwd)
echo "$where belongs to $owner (from a make as $owner): as root, run chown -R $(id -un): $where (or rm -rf it), then make again." >&2
exit 1
