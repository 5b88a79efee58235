#!/usr/bin/env bash
# Benchmarks of the packet store on generated packets (called by `make bench`):
#   tools/bench.sh <builddir>
# Indexing is compared with `wc -l`, and loading every text and a full text search for an
# absent word with `grep -c -i -F` on the same file, building the reply packet with `cat` of
# the same text files into one file; peak memory is compared with an empty run of the same
# program. F is timed in the real program too, in a pseudo-terminal on the large packet, from
# the Enter to the answer (a missing word less a word the message on screen holds), against
# `grep -c -i -F` in the same run, with the time from an Esc typed during a search to its end.
# Then the real program sits idle in its reader in a pseudo-terminal
# (BENCH_IDLE_SECONDS, default 60) with the clock on and a screen-saver delay set, and its
# wake-ups and processor time are counted. Last, the bytes the reader sends to an 80 x 25
# terminal for single-line and page scrolls are compared with `less` on the same text. The read
# marks are timed on the 65,000-message packet and on two of as many messages that hold a
# 1,000-message discussion (in an area of about a thousand messages, and in one area of all of
# them): the unread counts of every area right after opening, Tab across the areas, and the
# thread view. Exits 1 when a goal is missed.
set -euo pipefail

build=$(cd "${1:?usage: tools/bench.sh <builddir>}" && pwd)
gen="$build/gen_packet"
bench="$build/bench_packet"
idle="$build/bench_idle"
term="$build/bench_terminal"
marks="$build/bench_read_marks"
search_pty="$build/bench_search_pty"
work_bench="$build/bench_work"
src=$(cd "$(dirname "$0")/.." && pwd)
for p in "$gen" "$bench" "$idle" "$term" "$marks" "$search_pty" "$work_bench" "$build/nobrak2"; do
  [ -x "$p" ] || { echo "missing $p (configure with -DNOBRAK_BENCH=ON)" >&2; exit 2; }
done
command -v less >/dev/null || { echo "less is needed for the terminal output benchmark" >&2; exit 2; }
repeats=${BENCH_REPEATS:-5}

work="$build/bench-run"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT  # the packets are large
cd "$work"

echo "Generating packets ..."
"$gen" BIG.td 65000 200 1 >/dev/null
"$gen" SMALL.td 6500 20 2 --crlf >/dev/null
"$gen" MARKS.td 65000 60 1 --thread 1000 >/dev/null
"$gen" ONEAREA.td 65000 1 1 --thread 1000 >/dev/null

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
# F in the reader as the user feels it (the index of BIG is there from the runs above).
pty_out=$("$search_pty" "$build/nobrak2" "$work" BIG "$repeats" zqxjvbnq "bench bbs")
echo
echo "F in the real program in a pseudo-terminal, BIG.td, scope B, a missing word:"
verdict=ok
awk -v r="$(value ratio "$pty_out")" 'BEGIN { exit !(r <= 1.5) }' || { verdict=MISSED; status=1; }
printf '%-28s ours %8ss  theirs %8ss  ratio %6s (goal <= 1.5)  %s\n' "F, Enter to the bell" \
  "$(value ours_s "$pty_out")" "$(value theirs_s "$pty_out")" "$(value ratio "$pty_out")" "$verdict"
printf '%-28s ours %8ss  (the bell'"'"'s 50 ms tone comes first)  ratio %6s\n' "F, Enter to the notice" \
  "$(value notice_s "$pty_out")" "$(value notice_ratio "$pty_out")"
verdict=ok
awk -v e="$(value esc_s "$pty_out")" 'BEGIN { exit !(e <= 0.1) }' || { verdict=MISSED; status=1; }
printf '%-28s %8ss at most (goal <= 0.1)  %s\n' "Esc during F, to the bell" "$(value esc_s "$pty_out")" "$verdict"

# The reply packet from a full packet's worth of replies, against cat of the same text files.
reply_out=$("$bench" reply 999 200 "$repeats")
echo
echo "Reply packet: $(value messages "$reply_out") messages of $(value lines "$reply_out") lines," \
     "$(value bytes "$reply_out") bytes"
report "BuildReplyPacket vs cat" "$reply_out" 3
echo
echo "Peak memory of an empty run: $empty_kib KiB; goal: less than 8192 KiB more."

# Read marks: milliseconds against fixed goals.
goal_ms() {  # label, value, goal
  local verdict=ok
  if ! awk -v v="$2" -v g="$3" 'BEGIN { exit !(v < g) }'; then verdict=MISSED; status=1; fi
  printf '  %-44s %9s ms  (goal < %s ms)  %s\n' "$1" "$2" "$3" "$verdict"
}
for packet in BIG MARKS ONEAREA; do
  marks_out=$("$marks" "$packet" "$repeats")
  echo
  echo "Read marks on $packet.td: $(value records "$marks_out") records, $(value areas "$marks_out")" \
       "area runs, $(value unread "$marks_out") unread"
  goal_ms "unread counts of every area after opening" "$(value counts_ms "$marks_out")" 10
  goal_ms "the same, the first time (made from the index)" "$(value counts_first_ms "$marks_out")" 10
  goal_ms "Tab from message 1 to the last one" "$(value tab_ms "$marks_out")" 1
  lines=$(value thread_lines "$marks_out")
  if [ "$lines" -ge 1000 ]; then
    goal_ms "thread view of a $lines-message discussion" "$(value thread_view_ms "$marks_out")" 10
  else
    printf '  %-44s %9s ms  (shown only)\n' "thread view of a $lines-message discussion" \
      "$(value thread_view_ms "$marks_out")"
  fi
  printf '  %-44s %9s ms  (shown only)\n' "its tree alone" "$(value thread_build_ms "$marks_out")"
done

# Twit rules and the limit on the large packet, in the process: the extra time of opening
# with 50 rules (that match nothing, so every record is compared), and a limit for an absent
# word by headers against grep and by texts against F's miss.
work_out=$("$work_bench" BIG "$repeats")
echo
echo "Twit rules and limit on BIG.td: $(value records "$work_out") records"
goal_ms "opening with 50 twit rules, more than none" "$(value twit_extra_ms "$work_out")" 20
ratio_goal() {  # label, ours, theirs, ratio, goal
  local verdict=ok
  if ! awk -v r="$4" -v g="$5" 'BEGIN { exit !(r <= g) }'; then verdict=MISSED; status=1; fi
  printf '  %-44s %9s ms  against %s ms: %s (goal <= %s)  %s\n' "$1" "$2" "$3" "$4" "$5" "$verdict"
}
ratio_goal "limit by header text / grep -c -i -F" "$(value limit_header_ms "$work_out")" \
  "$(value grep_ms "$work_out")" "$(value limit_header_ratio "$work_out")" 1.5
ratio_goal "limit by message text / F's miss" "$(value limit_text_ms "$work_out")" \
  "$(value f_miss_ms "$work_out")" "$(value limit_text_ratio "$work_out")" 1.0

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

# Terminal output: the same 400-line text in the reader (a one-message packet) and in less.
echo
mkdir -p terminal
cd terminal
"$term" text text.txt 400
"$term" packet BENCH.td text.txt
cp "$src/examples/demo/Nobrak2.cfg" .
sum() { awk -v key="$1" '$1 == key { s = 0; for (i = 2; i <= NF; ++i) s += $i; print s }' <<<"$2"; }
echo "Bytes sent to an 80 x 25 terminal, 20 x Down and 5 x PgDn on a 400-line text:"
for term_type in xterm-256color tmux-256color; do
  ours=$(env TERM=$term_type LANG=C.UTF-8 COMSPEC=/bin/sh \
    "$term" keys 80 25 downx20 pgdnx5 -- "$build/nobrak2" BENCH)
  theirs=$(env -u LESS -u LESSOPEN TERM=$term_type LANG=C.UTF-8 LESSHISTFILE=- \
    "$term" keys 80 25 downx20 pgdnx5 -- less text.txt)
  for key in down pgdn; do
    o=$(sum "$key" "$ours")
    t=$(sum "$key" "$theirs")
    goal=1 presses=5
    [ "$key" = down ] && goal=2 presses=20
    ratio=$(awk -v o="$o" -v t="$t" 'BEGIN { printf "%.2f", (t > 0 ? o / t : 99) }')
    verdict=ok
    # The goals are for the common terminal type; the other is shown for comparison.
    if [ "$term_type" = xterm-256color ]; then
      awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r <= g) }' || { verdict=MISSED; status=1; }
    else
      verdict="(shown only)"
    fi
    printf '%-15s %-5s nobrak2 %6s bytes (%5s a key)  less %6s bytes (%5s a key)  ratio %5s (goal <= %s)  %s\n' \
      "$term_type" "$key" "$o" "$((o / presses))" "$t" "$((t / presses))" "$ratio" "$goal" "$verdict"
  done
done
exit $status
