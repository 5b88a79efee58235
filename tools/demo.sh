#!/usr/bin/env bash
# Sets up a scratch directory with the demo packet and a ready configuration,
# then starts the reader there.
set -euo pipefail
bin=$(realpath "$1"); dir=$2
src=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$dir"
cd "$dir"
for f in "$src"/examples/demo/*; do
  name=$(basename "$f")
  # A fresh copy of the packet each run; the user's configuration and state stay.
  case "$name" in
    *.td|*.TD) cp -f "$f" . ;;
    *) [ -e "$name" ] || cp "$f" . ;;
  esac
done
status=0
if [ -e DEMO.td ] || [ -e demo.td ]; then "$bin" DEMO || status=$?; else "$bin" || status=$?; fi
# Said after the reader has ended, where it stays on the screen.
echo "The program is $bin; make install (as root) puts it on the PATH as nobrak2."
exit "$status"
