#!/usr/bin/env bash
# Benchmarks of the packet store on generated packets (called by `make bench`):
#   tools/bench.sh <builddir>
# Indexing is compared with `wc -l`, and loading every text and a full text search for an
# absent word with `grep -c -i -F` on the same file, building the reply packet with `cat` of
# the same text files into one file; peak memory is compared with an empty run of the same
# program. Then the real program sits idle in its reader in a pseudo-terminal
# (BENCH_IDLE_SECONDS, default 60) with the clock on and a screen-saver delay set, and its
# wake-ups and processor time are counted. Exits 1 when a goal is missed.
set -euo pipefail

build=$(cd "${1:?usage: tools/bench.sh <builddir>}" && pwd)
gen="$build/gen_packet"
bench="$build/bench_packet"
idle="$build/bench_idle"
for p in "$gen" "$bench" "$idle" "$build/nobrak2"; do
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
# The reply packet from a full packet's worth of replies, against cat of the same text files.
reply_out=$("$bench" reply 999 200 "$repeats")
echo
echo "Reply packet: $(value messages "$reply_out") messages of $(value lines "$reply_out") lines," \
     "$(value bytes "$reply_out") bytes"
report "BuildReplyPacket vs cat" "$reply_out" 3
echo
echo "Peak memory of an empty run: $empty_kib KiB; goal: less than 8192 KiB more."

idle_seconds=${BENCH_IDLE_SECONDS:-60}
mkdir -p idle
"$gen" idle/IDLE.td 200 5 3 >/dev/null
echo
echo "Idle reader for $idle_seconds s in a pseudo-terminal (clock on, screen saver after 5 minutes) ..."
idle_out=$("$idle" "$build/nobrak2" "$work/idle" IDLE "$idle_seconds" 5)
wakeups=$(value wakeups "$idle_out")
cpu_ms=$(value cpu_ms "$idle_out")
# The goals are for 60 seconds; a longer run is held to the same rate.
verdict=ok
if ! awk -v w="$wakeups" -v c="$cpu_ms" -v s="$idle_seconds" \
    'BEGIN { exit !(w <= 60 * s / 60 && c < 10 * s / 60) }'; then verdict=MISSED; status=1; fi
printf '%-28s wake-ups %4s (goal <= %d)  cpu %8s ms (goal < %d)  %s\n' "Idle reader, ${idle_seconds} s" \
  "$wakeups" $((60 * idle_seconds / 60)) "$cpu_ms" $((10 * idle_seconds / 60)) "$verdict"
exit $status
