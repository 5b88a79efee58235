#!/usr/bin/env bash
# The layer check passes on the source tree and names the file and the include of an upward
# include and of a circle of modules in a scratch tree.
set -euo pipefail
src=$1
"$src/tools/check_layers.sh" "$src" >/dev/null

tree=$(mktemp -d "${TMPDIR:-/tmp}/layers.XXXXXX")
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/docs" "$tree/src/low" "$tree/src/high"
printf '# A\n\n## Layers\n\n1. `low/` first\n2. `high/` second\n\n## Other\n\n3. `stray/` not a layer\n' \
  >"$tree/docs/architecture.md"
printf '#include "low/a.h"\n' >"$tree/src/high/b.cpp"
printf '#include "low/a.h"\n' >"$tree/src/low/a.cpp"
out=$("$src/tools/check_layers.sh" "$tree") || { echo "a clean tree fails: $out"; exit 1; }

fails() {  # fails WANTED: the check must fail and print WANTED
  local got
  if got=$("$src/tools/check_layers.sh" "$tree"); then echo "passed, wanted: $1"; exit 1; fi
  grep -qF -- "$1" <<<"$got" || { echo "wanted \"$1\" in:"; echo "$got"; exit 1; }
}
printf '#include "high/b.h"\n' >>"$tree/src/low/a.cpp"
fails 'src/low/a.cpp: includes "high/b.h" from high/, a layer above low/'
printf '#include "low/a.h"\n' >"$tree/src/low/a.cpp"
printf '#include "low/c.h"\n' >"$tree/src/low/a.h"
printf '#include "low/d.h"\n' >"$tree/src/low/c.cpp"
printf '#include "low/a.h"\n' >"$tree/src/low/d.cpp"
fails 'src/low/d.cpp includes "low/a.h"'
fails 'circle of modules: '
rm "$tree/src/low/d.cpp"
mkdir "$tree/src/stray" && printf '#include "low/a.h"\n' >"$tree/src/stray/e.cpp"
fails 'src/stray/e.cpp: folder stray/ is in no layer'
echo "check_layers: upward includes, circles and stray folders are caught"
