#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz tree for a bounded time over a copy of its seed corpus.
# A crash fails the run; libFuzzer leaves the crashing input in the working folder, to be kept
# as a regression case in the target's corpus.
set -euo pipefail
tree=${1:-build/fuzz}
seconds=${FUZZ_SECONDS:-20}
status=0
shopt -s nullglob
for fuzzer in "$tree"/fuzzers/*; do
  [ -x "$fuzzer" ] && [ -f "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  work=$(mktemp -d)
  if [ -f "$fuzzer.corpus" ]; then
    seed=$(cat "$fuzzer.corpus")
    [ -d "$seed" ] && cp -r "$seed"/. "$work"/
  fi
  echo "fuzz: $name for ${seconds}s"
  if ! (cd "$work" && "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 . >"$work.log" 2>&1); then
    echo "fuzz: $name FAILED, log: $work.log"; tail -40 "$work.log"; status=1
  fi
done
exit $status
