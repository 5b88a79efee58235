#!/usr/bin/env bash
# The Debian package holds what the install rules install, below /usr, and its control fields
# say what it needs: Depends from the shared libraries, Recommends and Suggests as promised.
#   tests/install/package_test.sh <source dir> <built nobrak2> [package.deb]
# Without a package it builds one from the build directory of the program with CPack, as
# make deb does for the release build.
set -euo pipefail
src=${1:?source dir}
prog=${2:?program}
deb=${3:-}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nobrak-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# shellcheck source=tests/install/check.sh
source "$(dirname "$0")/check.sh"

if [ -z "$deb" ]; then
  build=$(cd "$(dirname "$prog")" && pwd)
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; exit 1; }
  deb=$(ls "$scratch"/out/*.deb)
fi
field() { dpkg-deb -f "$deb" "$1"; }

check "file name" "nobrak2_1.45_$(dpkg --print-architecture).deb" "$(basename "$deb")"
check "Package" nobrak2 "$(field Package)"
check "Version is the program's" "$("$prog" --version | sed -n 's/^Nobrak\/2 \([^ ]*\) .*/\1/p')" \
      "$(field Version)"
check "Architecture" "$(dpkg --print-architecture)" "$(field Architecture)"
check "Section" mail "$(field Section)"
check "Recommends" "zip, unzip" "$(field Recommends)"
check "Suggests" "arj, lhasa, jlha-utils, editor" "$(field Suggests)"
# Depends comes from dpkg-shlibdeps: every library package with a version, and sensible-utils
# for the default editor. The C++ runtime is a dependency only where the packaged program
# links it shared (it is linked in by default; a sanitizer build links it shared).
depends=$(field Depends)
dpkg-deb -x "$deb" "$scratch/root"  # what it unpacks to is checked further down too
wants=('libc6 (>= ' 'libtinfo6 (>= ' 'sensible-utils')
if readelf -d "$scratch/root/usr/bin/nobrak2" | grep -q 'NEEDED.*libstdc++'; then
  wants+=('libstdc++6 (>= ')
else
  case ", $depends," in *", libstdc++6"*) has=yes ;; *) has=no ;; esac
  check "Depends has no libstdc++6 for a program with the runtime linked in" no "$has"
fi
for want in "${wants[@]}"; do
  case ", $depends," in *", $want"*) has=yes ;; *) has=no ;; esac
  check "Depends has $want" yes "$has"
done
check "a description beyond its first line" yes \
      "$([ "$(field Description | wc -l)" -ge 3 ] && echo yes || echo no)"

# The contents: owner, mode and path of every entry.
contents=$(dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }')
expected="drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/nobrak2
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/nobrak2/
-rw-r--r-- root/root ./usr/share/doc/nobrak2/README.md
-rw-r--r-- root/root ./usr/share/doc/nobrak2/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/nobrak2/copyright
drwxr-xr-x root/root ./usr/share/doc/nobrak2/examples/
drwxr-xr-x root/root ./usr/share/doc/nobrak2/examples/demo/
-rw-r--r-- root/root ./usr/share/doc/nobrak2/examples/demo/DEMO.td
-rw-r--r-- root/root ./usr/share/doc/nobrak2/examples/demo/Nobrak2.cfg
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/nobrak2.1.gz"
check "contents" "$expected" "$(LC_ALL=C sort -k3 <<<"$contents")"

# What it unpacks to (in $scratch/root, above): the page and the demo as in the source, and a
# program that runs.
gzip -dc "$scratch/root/usr/share/man/man1/nobrak2.1.gz" | cmp -s "$src/docs/nobrak2.1" - &&
  same=yes || same=no
check "the manual page is docs/nobrak2.1" yes "$same"
cmp -s "$src/examples/demo/DEMO.td" "$scratch/root/usr/share/doc/nobrak2/examples/demo/DEMO.td" &&
  same=yes || same=no
check "the example is the demo packet" yes "$same"
check "the packaged program runs" "$("$prog" --version)" "$("$scratch/root/usr/bin/nobrak2" --version)"
# Debian ships programs stripped of their symbol tables.
case "$(file -b "$scratch/root/usr/bin/nobrak2")" in
  *", stripped"*) stripped=yes ;;
  *) stripped=no ;;
esac
check "the program is stripped" yes "$stripped"

[ "$failures" -eq 0 ]
