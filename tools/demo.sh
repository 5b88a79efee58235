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
if [ -e DEMO.td ] || [ -e demo.td ]; then exec "$bin" DEMO; else exec "$bin"; fi
