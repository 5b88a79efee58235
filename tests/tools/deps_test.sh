#!/usr/bin/env bash
# With packages missing and no root, tools/deps.sh names the make target and the packages and
# prints the line to run as root; make demo then stops in its own recipe, not in "all", and
# builds nothing. dpkg-query and id are stand-ins: nothing is installed.
set -euo pipefail
src=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nobrak-deps.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
printf '#!/bin/sh\nexit 1\n' >"$scratch/bin/dpkg-query"
printf '#!/bin/sh\n[ "$1" = -u ] && { echo 1000; exit 0; }\nexec /usr/bin/id "$@"\n' >"$scratch/bin/id"
chmod 755 "$scratch/bin/dpkg-query" "$scratch/bin/id"
export PATH="$scratch/bin:$PATH"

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
run=(build-essential cmake ninja-build libncurses-dev libfmt-dev zip unzip)

out=$("$src/tools/deps.sh" --run --for demo) && rc=0 || rc=$?
expect "exit status 1" "rc=1" "rc=$rc"
expect "names the demo and the packages" "Missing Debian packages for make demo: ${run[*]}" "$out"
expect "the line for root" "  apt-get install --no-install-recommends ${run[*]}" "$out"

out=$("$src/tools/deps.sh" --deb --for deb) || true
expect "the package's tools" "Missing Debian packages for make deb: ${run[*]} dpkg-dev file" "$out"

out=$("$src/tools/deps.sh" --run) || true
expect "without a target" "Missing Debian packages: ${run[*]}" "$out"

"$src/tools/deps.sh" --run --archivers 2>/dev/null && rc=0 || rc=$?
expect "two package sets are a usage error" "rc=2" "rc=$rc"
"$src/tools/deps.sh" --for 2>/dev/null && rc=0 || rc=$?
expect "--for without a target is a usage error" "rc=2" "rc=$rc"

out=$(make --no-print-directory -C "$src" demo BUILD="$scratch/build" 2>&1) && rc=0 || rc=$?
expect "make demo fails" "rc=2" "rc=$rc"
expect "make demo names the demo" "Missing Debian packages for make demo:" "$out"
expect "make stops in the demo's recipe" "demo] Error 1" "$out"
case "$out" in *"all] Error"*) echo "FAILED: make names all: $out"; failures=$((failures + 1)) ;; esac
[ ! -e "$scratch/build" ] && built=no || built=yes
expect "nothing was built" "built=no" "built=$built"

[ "$failures" -eq 0 ]
