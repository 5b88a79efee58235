#!/usr/bin/env bash
# Benchmarks of the packet store on generated packets (called by `make bench`):
#   tools/bench.sh <builddir>
# Every timed figure is the median of BENCH_REPEATS runs (default 5), each beside its anchor in
# the same run, with the lowest and highest. Indexing is compared with `wc -l`, and loading every text and a full text search for an
# absent word with `grep -c -i -F` on the same file, building the reply packet with `cat` of
# the same text files into one file, converting a QWK packet of 65,000 messages with indexing
# the packet text it gives; peak memory is compared with an empty run of the same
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
# thread view. The reader pages 500 messages in a pseudo-terminal against less paging the
# packet's text (time, and with strace the system calls a page), a first open (which builds
# the index) less a second is timed against `wc -l`, and the peak memory of a session (open,
# F, 500 pages, M to its end) is read beside less's. Opening with 50 twit rules is timed
# against opening without, and the limit (|) for a missing word by headers against
# `grep -c -i -F` and by texts against F's miss, all in the real program in a
# pseudo-terminal. Exits 1 when a goal is missed.
set -euo pipefail

build=$(cd "${1:?usage: tools/bench.sh <builddir>}" && pwd)
gen="$build/gen_packet"
bench="$build/bench_packet"
idle="$build/bench_idle"
term="$build/bench_terminal"
marks="$build/bench_read_marks"
search_pty="$build/bench_search_pty"
lists_pty="$build/bench_lists_pty"
pages_pty="$build/bench_pages_pty"
open_pty="$build/bench_open_pty"
memory_pty="$build/bench_memory_pty"
work_pty="$build/bench_work_pty"
src=$(cd "$(dirname "$0")/.." && pwd)
for p in "$gen" "$bench" "$idle" "$term" "$marks" "$search_pty" "$pages_pty" "$open_pty" \
    "$memory_pty" "$lists_pty" "$work_pty" "$build/nobrak2"; do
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
# The packet a first open indexes was just unpacked from its archive. unzip writes it in 64 KB
# pieces, and the kernel then holds its pages in larger runs than the generator's small writes
# leave, which makes every read of it faster (wc -l's by a third): BIG.td is unpacked so too.
zip -q -1 BIG.zip BIG.td && rm BIG.td && unzip -q BIG.zip && rm BIG.zip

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
  local range=
  [ -n "$(value ratio_low "$out")" ] && range=" ($(value ratio_low "$out")-$(value ratio_high "$out"))"
  printf '%-28s ours %8ss  theirs %8ss  ratio %6s%s (goal <= %s)  peak +%6d KiB  %s\n' \
    "$name" "$(value ours_s "$out")" "$(value theirs_s "$out")" "$ratio" "$range" "$goal" "$extra" "$verdict"
}

for packet in BIG SMALL; do
  size=$(stat -c %s "$packet.td")
  build_out=$("$bench" build "$packet" "$repeats")
  load_out=$("$bench" load "$packet" "$repeats")
  search_out=$("$bench" search "$packet" "$repeats")
  echo
  echo "$packet.td: $size bytes, $(value records "$build_out") records," \
       "$(value areas "$build_out") area runs, $(value lines "$load_out") text lines"
  report "BuildIndex vs wc -l" "$build_out" 3
  report "LoadMessageText vs grep" "$load_out" 3
  report "SearchText vs grep" "$search_out" 2
done
# F in the reader as the user feels it (the index of BIG is there from the runs above).
pty_out=$("$search_pty" "$build/nobrak2" "$work" BIG "$repeats" zqxjvbnq "bench bbs")
echo
echo "F in the real program in a pseudo-terminal, BIG.td, scope B, a missing word" \
     "(medians of $repeats, lowest-highest):"
spread() { echo "$(value "$1_low" "$2")-$(value "$1_high" "$2")"; }
pty_line() {  # label, key of our time, key of the ratio, goal (empty: shown only)
  local verdict=ok goal_text="(shown only)"
  if [ -n "$4" ]; then
    goal_text="(goal <= $4)"
    awk -v r="$(value "$3" "$pty_out")" -v g="$4" 'BEGIN { exit !(r <= g) }' || { verdict=MISSED; status=1; }
  else
    verdict=
  fi
  printf '%-28s ours %7ss (%s)  grep %7ss (%s)  ratio %5s (%s) %s  %s\n' "$1" \
    "$(value "$2" "$pty_out")" "$(spread "$2" "$pty_out")" \
    "$(value theirs_s "$pty_out")" "$(spread theirs_s "$pty_out")" \
    "$(value "$3" "$pty_out")" "$(spread "$3" "$pty_out")" "$goal_text" "$verdict"
}
pty_line "F, Enter to the notice" notice_s notice_ratio 1.5
pty_line "F, Enter to the bell" ours_s ratio ""
pty_line "F, notice, hit not taken off" notice_whole_s notice_whole_ratio ""
verdict=ok
awk -v e="$(value esc_s "$pty_out")" 'BEGIN { exit !(e <= 0.1) }' || { verdict=MISSED; status=1; }
printf '%-28s %8ss at most (goal <= 0.1)  %s\n' "Esc during F, to the bell" "$(value esc_s "$pty_out")" "$verdict"

# The twit list and the limit in the real program: opening with 50 rules (of the packet's
# lengths, matching nothing) less opening without, against a fixed goal; | for a missing word
# by headers against grep, and by texts against F's miss of it, each pair in the same round.
work_out=$("$work_pty" "$build/nobrak2" "$work" BIG "$repeats" zqxjvbnq)
echo
echo "Twit rules and the limit in the real program in a pseudo-terminal, BIG.td" \
     "(medians of $repeats, lowest-highest):"
verdict=ok
awk -v e="$(value twit_extra_s "$work_out")" 'BEGIN { exit !(e <= 0.020) }' || { verdict=MISSED; status=1; }
printf '%-28s ours %7ss (%s)  open without %7ss (%s)  (goal <= 0.020 s)  %s\n' \
  "open with 50 rules, extra" "$(value twit_extra_s "$work_out")" "$(spread twit_extra_s "$work_out")" \
  "$(value open_none_s "$work_out")" "$(spread open_none_s "$work_out")" "$verdict"
work_line() {  # label, key of ours, key of theirs, their name, key of the ratio, goal
  local verdict=ok
  awk -v r="$(value "$5" "$work_out")" -v g="$6" 'BEGIN { exit !(r <= g) }' || { verdict=MISSED; status=1; }
  printf '%-28s ours %7ss (%s)  %s %7ss (%s)  ratio %5s (%s) (goal <= %s)  %s\n' "$1" \
    "$(value "$2" "$work_out")" "$(spread "$2" "$work_out")" "$4" \
    "$(value "$3" "$work_out")" "$(spread "$3" "$work_out")" \
    "$(value "$5" "$work_out")" "$(spread "$5" "$work_out")" "$6" "$verdict"
}
work_line "| by headers, to the notice" limit_header_s grep_s grep header_ratio 1.5
work_line "| by texts, to the notice" limit_text_s f_miss_s "F miss" text_ratio 1.0

# M, S in M and a message of long lines in the real program, key to the last byte drawn.
lists_out=$("$lists_pty" "$build/nobrak2" "$work" BIG "$repeats")
echo
echo "M and its orders in the real program in a pseudo-terminal, BIG.td (key to the drawn list):"
goal_s() {  # label, seconds, goal in seconds
  local verdict=ok
  awk -v v="$2" -v g="$3" 'BEGIN { exit !(v <= g) }' || { verdict=MISSED; status=1; }
  printf '  %-44s %8ss  (goal <= %s s)  %s\n' "$1" "$2" "$3" "$verdict"
}
goal_s "M, to the drawn list" "$(value m_s "$lists_out")" 0.150
for order in discussion sender subject date packet; do
  goal_s "S in M, to $order order" "$(value s_${order}_s "$lists_out")" 0.050
done
verdict=ok
awk -v r="$(value long_ratio "$lists_out")" 'BEGIN { exit !(r <= 1.1) }' || { verdict=MISSED; status=1; }
printf '  %-44s %8ss  short lines %8ss  ratio %5s (goal <= 1.1)  %s\n' \
  "100 lines of 3 rows, shown by Left" "$(value long_s "$lists_out")" \
  "$(value short_s "$lists_out")" "$(value long_ratio "$lists_out")" "$verdict"

# Paging in the real program against less on the same messages (the packet's text).
pages_out=$("$pages_pty" "$build/nobrak2" "$work" BIG 500 "$repeats")
echo
echo "500 pages in an 80 x 25 pseudo-terminal, BIG.td: Right in the reader, Space in less" \
     "(medians of $repeats, lowest-highest):"
verdict=ok
awk -v r="$(value ratio "$pages_out")" 'BEGIN { exit !(r <= 1.2) }' || { verdict=MISSED; status=1; }
printf '%-28s ours %7ss (%s)  less %7ss (%s)  ratio %5s (%s) (goal <= 1.2)  %s\n' "500 pages" \
  "$(value ours_s "$pages_out")" "$(spread ours_s "$pages_out")" \
  "$(value theirs_s "$pages_out")" "$(spread theirs_s "$pages_out")" \
  "$(value ratio "$pages_out")" "$(spread ratio "$pages_out")" "$verdict"
if [ -n "$(value ours_calls_per_page "$pages_out")" ]; then
  verdict=ok
  awk -v c="$(value ours_calls_per_page "$pages_out")" 'BEGIN { exit !(c <= 6) }' || { verdict=MISSED; status=1; }
  printf '%-28s ours %5s  less %5s  (goal <= 6)  %s\n' "system calls a page" \
    "$(value ours_calls_per_page "$pages_out")" "$(value theirs_calls_per_page "$pages_out")" "$verdict"
  echo "  ours:$(value ours_calls "$pages_out")"
  echo "  less:$(value theirs_calls "$pages_out")"
else
  echo "system calls a page: not counted (no strace)"
fi

# A first open, which builds the index, less a second one, against wc -l in the same run.
open_out=$("$open_pty" "$build/nobrak2" "$work" BIG "$repeats")
echo
echo "Indexing in the real program, BIG.td: a first open less a second, to the first message" \
     "(medians of $repeats, lowest-highest):"
verdict=ok
awk -v r="$(value ratio "$open_out")" 'BEGIN { exit !(r <= 3) }' || { verdict=MISSED; status=1; }
printf '%-28s ours %7ss (%s)  wc -l %7ss (%s)  ratio %5s (%s) (goal <= 3)  %s\n' "first open less second" \
  "$(value ours_s "$open_out")" "$(spread ours_s "$open_out")" \
  "$(value theirs_s "$open_out")" "$(spread theirs_s "$open_out")" \
  "$(value ratio "$open_out")" "$(spread ratio "$open_out")" "$verdict"
printf '%-28s first %7ss  second %7ss\n' "" "$(value first_s "$open_out")" "$(value second_s "$open_out")"

# Peak memory of a reading session, beside less after as many pages.
memory_out=$("$memory_pty" "$build/nobrak2" "$work" BIG "$repeats" zqxjvbnq)
echo
echo "Peak memory (VmHWM), BIG.td: open, F for a missing word, 500 pages, M paged to its end" \
     "(medians of $repeats):"
verdict=ok
awk -v k="$(value ours_kib "$memory_out")" 'BEGIN { exit !(k <= 4096) }' || { verdict=MISSED; status=1; }
printf '%-28s ours %6s KiB (%s)  less %6s KiB  (goal <= 4096 KiB)  %s\n' "peak resident" \
  "$(value ours_kib "$memory_out")" "$(spread ours_kib "$memory_out")" \
  "$(value theirs_kib "$memory_out")" "$verdict"
printf '%-28s open %s, after F %s, after the pages %s KiB\n' "  the peak after each step" \
  "$(value open_kib "$memory_out")" "$(value search_kib "$memory_out")" "$(value pages_kib "$memory_out")"

# The reply packet from a full packet's worth of replies, against cat of the same text files.
reply_out=$("$bench" reply 999 200 "$repeats")
echo
echo "Reply packet: $(value messages "$reply_out") messages of $(value lines "$reply_out") lines," \
     "$(value bytes "$reply_out") bytes"
report "BuildReplyPacket vs cat" "$reply_out" 3

# A QWK packet of as many messages converted at unpacking, against indexing the packet text
# it gives; its memory is shown only (MESSAGES.DAT is let go behind the conversion).
qwk_out=$("$bench" qwk 65000 200 "$repeats")
echo
echo "QWK packet: $(value messages "$qwk_out") messages, $(value bytes "$qwk_out") bytes of packet text"
verdict=ok
awk -v r="$(value ratio "$qwk_out")" 'BEGIN { exit !(r <= 2) }' || { verdict=MISSED; status=1; }
printf '%-28s ours %8ss  theirs %8ss  ratio %6s (goal <= 2)  peak +%6d KiB  %s\n' \
  "ConvertQwk vs BuildIndex" "$(value ours_s "$qwk_out")" "$(value theirs_s "$qwk_out")" \
  "$(value ratio "$qwk_out")" $(($(value peak_kib "$qwk_out") - empty_kib)) "$verdict"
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
