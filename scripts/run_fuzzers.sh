#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a bounded time, all at once, from its committed
# seeds (fuzz/corpus/<target>). New inputs go to <build>/corpus/<target>, so the committed seeds
# stay as they are; a crash is written to <build>/crashes/ and fails the run.
#   scripts/run_fuzzers.sh <fuzz build dir> <seconds per target>
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$1
seconds=$2
targets=(encodings url multiaddr transaction signatures node_replies side_replies reply_guard)

mkdir -p "$build/crashes" "$build/fuzz-logs"
declare -A pids
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/crashes/$target-" \
    "$build/corpus/$target" "$here/fuzz/corpus/$target" > "$build/fuzz-logs/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
  if wait "${pids[$target]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-logs/$target.log" | grep -o '[0-9]*$')
    echo "fuzz $target: ok, ${runs:-?} inputs in ${seconds}s"
  else
    failed=1
    echo "fuzz $target: FAILED (log: $build/fuzz-logs/$target.log)"
    tail -n 40 "$build/fuzz-logs/$target.log"
  fi
done
exit $failed
