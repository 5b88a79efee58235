#!/usr/bin/env bash
# Keeps the folders of src/ layered: a folder includes only itself and the folders below it, in
# the order of the numbered list under "## Layers" in docs/architecture.md, and no modules (a
# header with its source) include each other, directly or round a circle.
#   tools/check_layers.sh [ROOT]     ROOT defaults to the source tree this script is in
# Prints each fault with the file and the include, and exits 1 when there is one.
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
doc="$root/docs/architecture.md"
[ -f "$doc" ] || { echo "check_layers: $doc is missing" >&2; exit 2; }
[ -d "$root/src" ] || { echo "check_layers: $root/src is missing" >&2; exit 2; }

# The layers, lowest first: "1. `platform/` ..." lines of the Layers section.
order=$(awk '/^## /{in_layers = ($0 == "## Layers")} in_layers && /^[0-9]+\. `[A-Za-z0-9_]+\/`/ {
  s = $0; sub(/^[0-9]+\. `/, "", s); sub(/\/`.*/, "", s); print s }' "$doc")
[ -n "$order" ] || { echo "check_layers: no layer list under \"## Layers\" in $doc" >&2; exit 2; }

# One "file<TAB>include" line for every #include "..." of src/.
edges=$(cd "$root/src" && find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort |
  while IFS= read -r f; do
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" |
      while IFS= read -r inc; do printf '%s\t%s\n' "$f" "$inc"; done
  done)

printf '%s\n' "$edges" | awk -F'\t' -v order="$order" '
function module(path) { sub(/\.(h|cpp)$/, "", path); return path }
function folder(path) { return index(path, "/") ? substr(path, 1, index(path, "/") - 1) : "" }
BEGIN {
  n = split(order, names, "\n")
  for (i = 1; i <= n; ++i) rank[names[i]] = i
  bad = 0
}
NF == 2 {
  from = $1; inc = $2
  ff = folder(from); tf = folder(inc)
  if (!(ff in rank)) {
    if (!(ff in told)) { print "src/" from ": folder " ff "/ is in no layer of docs/architecture.md"; told[ff] = 1 }
    bad = 1; next
  }
  if (!(tf in rank)) { print "src/" from ": includes \"" inc "\", which is in no layer"; bad = 1; next }
  if (rank[tf] > rank[ff]) {
    print "src/" from ": includes \"" inc "\" from " tf "/, a layer above " ff "/"
    bad = 1
  }
  a = module(from); b = module(inc)
  if (a != b && !((a, b) in edge)) {
    edge[a, b] = 1; out[a] = out[a] " " b; nodes[a] = 1; nodes[b] = 1
    where[a, b] = "src/" from " includes \"" inc "\""
  }
}
# Depth first; a module met again on the current path closes a circle.
function visit(m,    k, cnt, next_m, i, chain, list) {
  state[m] = 1; path[++depth] = m
  cnt = split(out[m], list, " ")
  for (k = 1; k <= cnt; ++k) {
    next_m = list[k]
    if (state[next_m] == 1) {
      chain = ""
      for (i = depth; i >= 1 && path[i] != next_m; --i) {}
      for (; i <= depth; ++i) chain = chain path[i] " -> "
      print "circle of modules: " chain next_m
      for (i = depth; i >= 1; --i) {
        if (path[i] == next_m) break
      }
      for (; i < depth; ++i) print "  " where[path[i], path[i + 1]]
      print "  " where[m, next_m]
      bad = 1
    } else if (state[next_m] == 0) {
      visit(next_m)
    }
  }
  state[m] = 2; --depth
}
END {
  depth = 0
  for (m in nodes) if (state[m] == 0) visit(m)
  exit bad
}' || { echo "check_layers: the include rules above are broken (see docs/architecture.md)"; exit 1; }
echo "check_layers: $(printf '%s\n' "$edges" | grep -c .) includes in src/ follow the layers: $(echo $order | sed 's/ / < /g')"
