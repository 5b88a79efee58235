#!/usr/bin/env bash
# Sets up a scratch directory with a ready configuration and the demo packet as a download,
# then starts the reader there.
set -euo pipefail
bin=$(realpath "$1"); dir=$2
src=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$dir"
cd "$dir"
# The configuration once: what the user changed in it stays.
[ -e Nobrak2.cfg ] || cp "$src/examples/demo/Nobrak2.cfg" .
# Where that configuration looks for packets: the download directory field (81 bytes at
# offset 149, NUL-terminated).
dl=$(dd if=Nobrak2.cfg bs=1 skip=149 count=81 2>/dev/null | tr '\000' '\n' | head -n 1 || true)
# Names are found ignoring case, as the reader finds them.
there() { [ -n "$(find "${1:-.}" -maxdepth 1 -iname "$2" -print -quit 2>/dev/null)" ]; }
# A fresh packet whenever none is left (Alt-Q packs the replies and removes the packet's own
# files). It arrives zipped in the download directory like a real one, so the reader unpacks
# it and keeps its archive in OLDMSGS.
if ! there . DEMO.td && ! there "$dl" 'DEMO.zip'; then
  mkdir -p "${dl:-.}"
  zip -q -j "${dl}DEMO.zip" "$src/examples/demo/DEMO.td"
fi
status=0
"$bin" DEMO || status=$?
# Said after the reader has ended, where it stays on the screen.
echo "The program is $bin; make install (as root) puts it on the PATH as nobrak2."
if ! there . DEMO.td; then
  echo "Alt-Q has packed the replies and removed the demo packet; make demo brings a"
  echo "fresh copy. The archive you read stays as DEMO.1 in"
  echo "$(pwd)/OLDMSGS."
fi
exit "$status"
