#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for some seconds each (called by `make fuzz`):
#   tools/fuzz.sh <builddir> <seconds>
# Each target starts from a copy of its seed corpus in fuzz/corpus/<target>/, in a scratch
# directory of its own; any finding (crash, leak, sanitizer report, timeout) fails the run.
set -uo pipefail

build=$(cd "${1:?usage: tools/fuzz.sh <builddir> <seconds>}" && pwd)
seconds=${2:-60}
src=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nobrak_fuzz_run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
found=0
for source in "$src"/fuzz/*.cpp; do
  name=$(basename "$source" .cpp)
  target="$build/$name"
  if [ ! -x "$target" ]; then
    echo "missing $target (configure with clang and -DNOBRAK_FUZZ=ON)" >&2
    status=1
    continue
  fi
  found=$((found + 1))
  work="$scratch/$name"
  mkdir -p "$work/corpus" "$work/artifacts"
  if [ -d "$src/fuzz/corpus/$name" ]; then cp -R "$src/fuzz/corpus/$name/." "$work/corpus/"; fi
  echo "== $name: $seconds s"
  # Absolute paths: the targets change into a private directory of their own.
  if (cd "$work" && "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus") >"$work/log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/log" | tail -2
  else
    echo "FINDING in $name:"
    tail -60 "$work/log"
    ls "$work/artifacts"
    # Keep what reproduces it next to the build.
    mkdir -p "$build/fuzz-findings/$name"
    cp "$work/artifacts/"* "$build/fuzz-findings/$name/" 2>/dev/null
    echo "reproducer(s) in $build/fuzz-findings/$name"
    status=1
  fi
done
[ "$found" -gt 0 ] || status=1
exit $status
