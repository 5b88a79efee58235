#!/usr/bin/env bash
# make as a user over a build directory that root (another user) owns stops at once with one
# line that names the directory, its owner and the fix, and builds nothing. As root the test
# also runs make as nobody over a directory root made; otherwise, and besides, a stand-in id
# makes the tree's owner a stranger.
set -euo pipefail
src=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nobrak-owner.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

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
# The message is one line, and nothing under BUILD was made or changed.
check_refusal() {  # description, output, rc, build dir, owner
  expect "$1: make fails" "rc=2" "rc=$3"
  expect "$1: names the directory and its owner" "$4 belongs to $5 (from a make as $5)" "$2"
  expect "$1: gives the fix" "as root, run chown -R " "$2"
  lines=$(grep -c 'belongs to' <<<"$2" || true)
  expect "$1: in one line" "lines=1" "lines=$lines"
  case "$2" in *CMake*|*cmake*) echo "FAILED: $1: CMake ran: $2"; failures=$((failures + 1)) ;; esac
  [ ! -e "$4/release" ] && built=no || built=yes
  expect "$1: nothing was built" "built=no" "built=$built"
}

# A build directory of a stranger: id says we are uid 4242.
mkdir -p "$scratch/stub/bin" "$scratch/stranger/build"
cat >"$scratch/stub/bin/id" <<'STUB'
#!/bin/sh
case "$1" in -u) echo 4242 ;; -un) echo alice ;; *) exec /usr/bin/id "$@" ;; esac
STUB
chmod 755 "$scratch/stub/bin/id"
owner=$(stat -c %U "$scratch/stranger/build")
out=$(PATH="$scratch/stub/bin:$PATH" make --no-print-directory -C "$src" all \
        BUILD="$scratch/stranger/build" 2>&1) && rc=0 || rc=$?
check_refusal "stranger's build" "$out" "$rc" "$scratch/stranger/build" "$owner"
expect "the fix names the user" "chown -R alice: $scratch/stranger/build" "$out"
for target in check demo; do
  out=$(PATH="$scratch/stub/bin:$PATH" make --no-print-directory -C "$src" "$target" \
          BUILD="$scratch/stranger/build" 2>&1) && rc=0 || rc=$?
  expect "make $target is stopped too" "belongs to $owner" "$out"
done

# The same build directory is ours: the check lets make go on (to deps.sh, stood in for).
printf '#!/bin/sh\ncase "$1" in -u) /usr/bin/id -u ;; *) exec /usr/bin/id "$@" ;; esac\n' \
  >"$scratch/stub/bin/id"
"$src/tools/build_owner.sh" "$scratch/stranger/build" && rc=0 || rc=$?
expect "own build directory passes" "rc=0" "rc=$rc"
"$src/tools/build_owner.sh" "$scratch/none" && rc=0 || rc=$?
expect "no build directory yet passes" "rc=0" "rc=$rc"

# The real thing: root made the build directory, nobody runs make.
if [ "$(/usr/bin/id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1; then
  mkdir -p "$scratch/root/build"
  chmod 755 "$scratch" "$scratch/root"
  out=$(setpriv --reuid=65534 --regid=65534 --clear-groups \
          make --no-print-directory -C "$src" all BUILD="$scratch/root/build" 2>&1) && rc=0 || rc=$?
  check_refusal "root's build as nobody" "$out" "$rc" "$scratch/root/build" root
else
  echo "skipped: a build directory of root with make as nobody (needs root and setpriv)"
fi

[ "$failures" -eq 0 ]
