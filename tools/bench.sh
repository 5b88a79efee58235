#!/usr/bin/env bash
# Benchmarks of the packet store on generated packets (called by `make bench`):
#   tools/bench.sh <builddir>
# Indexing is compared with `wc -l`, and loading every text and a full text search for an
# absent word with `grep -c -i -F` on the same file; peak memory is compared with an empty run
# of the same program. Exits 1 when a goal is missed.
set -euo pipefail

build=$(cd "${1:?usage: tools/bench.sh <builddir>}" && pwd)
gen="$build/gen_packet"
bench="$build/bench_packet"
for p in "$gen" "$bench"; do
  [ -x "$p" ] || { echo "missing $p (configure with -DNOBRAK_BENCH=ON)" >&2; exit 2; }
done
repeats=${BENCH_REPEATS:-5}

work="$build/bench-run"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT  # the packets are large
cd "$work"

echo "Generating packets ..."
"$gen" BIG.td 65000 200 1 >/dev/null
"$gen" SMALL.td 6500 20 2 --crlf >/dev/null

value() { sed -n "s/^$1=//p" <<<"$2"; }

empty=$("$bench" empty)
empty_kib=$(value peak_kib "$empty")

status=0
report() {  # name, output, time goal, memory of the empty run
  local name=$1 out=$2 goal=$3
  local ratio peak extra
  ratio=$(value ratio "$out")
  peak=$(value peak_kib "$out")
  extra=$((peak - empty_kib))
  local verdict=ok
  if ! awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r <= g) }'; then verdict=MISSED; status=1; fi
  if [ "$extra" -ge 8192 ]; then verdict=MISSED; status=1; fi
  printf '%-28s ours %8ss  theirs %8ss  ratio %6s (goal <= %s)  peak +%6d KiB  %s\n' \
    "$name" "$(value ours_s "$out")" "$(value theirs_s "$out")" "$ratio" "$goal" "$extra" "$verdict"
}

for packet in BIG SMALL; do
  size=$(stat -c %s "$packet.td")
  build_out=$("$bench" build "$packet" "$repeats")
  load_out=$("$bench" load "$packet" "$repeats")
  search_out=$("$bench" search "$packet" "$repeats")
  echo
  echo "$packet.td: $size bytes, $(value records "$build_out") records," \
       "$(value areas "$build_out") area runs, $(value lines "$load_out") text lines"
  report "BuildIndex vs wc -l" "$build_out" 4
  report "LoadMessageText vs grep" "$load_out" 3
  report "SearchText vs grep" "$search_out" 2
done
echo
echo "Peak memory of an empty run: $empty_kib KiB; goal: less than 8192 KiB more."
exit $status
