#!/usr/bin/env bash
# make as a user over a build directory that root made stops at once with one line that names
# the directory, its owner and the fix, and builds nothing. As root the test runs make as
# nobody; as another user it makes part of its own build directory read-only instead.
set -euo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nobrak-owner.XXXXXX")
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
# The Makefile and tools/ are all that make reads before the owner check stops it; they are
# copied where the other user can reach them (a checkout may sit in a directory of root's).
src=$scratch/src
mkdir "$src"
cp "$1/Makefile" "$src/"
cp -r "$1/tools" "$src/"
chmod -R a+rX "$src"

failures=0
expect() {  # description, wanted text, output
  if grep -qF -- "$2" <<<"$3"; then
    echo "ok: $1"
  else
    echo "FAILED: $1: wanted \"$2\" in:"
    echo "$3"
    failures=$((failures + 1))
  fi
}

build=$scratch/build
mkdir -p "$build/release"
if [ "$(id -u)" -eq 0 ]; then
  if ! command -v setpriv >/dev/null 2>&1; then
    echo "skipped: make as nobody needs setpriv"
    exit 0
  fi
  as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
  owner=root user=nobody
else
  chmod 555 "$build/release"
  as_user() { "$@"; }
  owner=$(id -un) user=$(id -un)
fi

for target in all check demo; do
  out=$(as_user make --no-print-directory -C "$src" "$target" BUILD="$build" 2>&1) && rc=0 || rc=$?
  expect "make $target fails" "rc=2" "rc=$rc"
  expect "make $target names the directory, its owner and the fix" \
    "$build belongs to $owner (from a make as $owner): as root, run chown -R $user: $build (or rm -rf it), then make again." "$out"
  lines=$(grep -c 'belongs to' <<<"$out" || true)
  expect "make $target says it in one line" "lines=1" "lines=$lines"
  # Stopped before the packages are looked at and before CMake runs.
  case "$out" in *Missing*|*CMake*|*cmake*) echo "FAILED: make $target went on: $out"; failures=$((failures + 1)) ;; esac
done
[ -z "$(ls -A "$build/release")" ] && built=no || built=yes
expect "nothing was built" "built=no" "built=$built"

# A build directory that is wholly the user's, or none yet, lets make go on.
mine=$scratch/mine
mkdir -p "$mine/release"
chmod -R a+rwx "$mine"
as_user "$src/tools/build_owner.sh" "$mine" && rc=0 || rc=$?
expect "a writable build directory passes" "rc=0" "rc=$rc"
as_user "$src/tools/build_owner.sh" "$scratch/none" && rc=0 || rc=$?
expect "no build directory yet passes" "rc=0" "rc=$rc"

# make install as root after a build as oneself: what root made in the build directory goes
# back to its owner, so that the owner's next make is not stopped.
if [ "$(id -u)" -eq 0 ]; then
  given=$scratch/given
  mkdir -p "$given/release"
  touch "$given/release/.ninja_log" "$given/release/install_manifest.txt"
  chown -R 65534:65534 "$given"
  touch "$given/release/build.ninja"  # made by root, as make install's build step does
  "$src/tools/build_owner.sh" --give-back "$given"
  left=$(find "$given" ! -user 65534 | wc -l)
  expect "root's files go back to the build's owner" "left=0" "left=$left"
  as_user "$src/tools/build_owner.sh" "$given" && rc=0 || rc=$?
  expect "and the owner's next make goes on" "rc=0" "rc=$rc"
  root_build=$scratch/rootbuild
  mkdir -p "$root_build"
  "$src/tools/build_owner.sh" --give-back "$root_build"
  expect "root's own build directory stays root's" "root" "$(stat -c %U "$root_build")"
fi

[ "$failures" -eq 0 ]
