#!/bin/sh
# Runs every benchmark beside the standard tools and prints one table (see README, "Benchmarks").
#   usage: scripts/bench.sh BUILD_DIR [bench/table.py options]
set -eu
BUILD=${1:?usage: scripts/bench.sh BUILD_DIR [options]}
shift
for tool in curl python3 cp sync; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
exec python3 "$(dirname "$0")/../bench/table.py" "$BUILD" "$@"
