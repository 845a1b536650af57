#!/bin/sh
# Runs the download engine's benchmarks beside the standard tools on this machine and prints the
# ratios: download throughput vs curl (same server, same file), CRC-32 vs Python's zlib.crc32
# (same cached file), and the warm-cache fetch of a 5000-file list.
#   usage: bench/download/compare.sh BUILD_DIR [SIZE_MB]   (SIZE_MB defaults to 1024)
set -eu
BUILD=${1:?usage: compare.sh BUILD_DIR [SIZE_MB]}
SIZE_MB=${2:-1024}
WORK=$(mktemp -d)
SERVER_PID=
cleanup() { [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT INT TERM

mkdir -p "$WORK/content/updates/1/map" "$WORK/scratch" "$WORK/xdg"
echo '{"models":[]}' > "$WORK/content/catalogue.json"
head -c $((SIZE_MB * 1048576)) /dev/urandom > "$WORK/content/updates/1/map/big.bin"
FILE="$WORK/content/updates/1/map/big.bin"
cat "$FILE" > /dev/null  # cached for both sides

"$BUILD/bin/update-server" --content "$WORK/content" --port-file "$WORK/port" > "$WORK/server.log" 2>&1 &
SERVER_PID=$!
for _ in 1 2 3 4 5 6 7 8 9 10; do [ -s "$WORK/port" ] && break; sleep 0.3; done
PORT=$(cat "$WORK/port")
OBJECT="update/v1/updates/1/map/files/downloads?path=/big.bin"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# curl: three runs into a file on the same disk, seconds each.
CURL_S=$(for _ in 1 2 3; do
  curl -s -o "$WORK/scratch/curl.bin" -w '%{time_total}\n' "http://127.0.0.1:$PORT/$OBJECT"; done | median)
PY_S=$(python3 - "$FILE" <<'PY'
import sys, time, zlib
path = sys.argv[1]
runs = []
for _ in range(3):
    t = time.perf_counter(); crc = 0
    with open(path, 'rb') as f:
        while True:
            b = f.read(1 << 20)
            if not b: break
            crc = zlib.crc32(b, crc)
    runs.append(time.perf_counter() - t)
print(sorted(runs)[1])
PY
)

export MIREVO_BENCH_FILE="$FILE" MIREVO_BENCH_HOST="127.0.0.1:$PORT" MIREVO_BENCH_OBJECT="$OBJECT"
export MIREVO_BENCH_DIR="$WORK/scratch" XDG_CONFIG_HOME="$WORK/xdg" XDG_RUNTIME_DIR="$WORK/xdg"
/usr/bin/time -f '%M' -o "$WORK/rss" "$BUILD/bin/download_bench" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_format=json > "$WORK/bench.json" 2> "$WORK/bench.err"

python3 - "$WORK/bench.json" "$SIZE_MB" "$CURL_S" "$PY_S" "$(cat "$WORK/rss")" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
size_mb, curl_s, py_s, rss_kb = float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
med = {b['run_name']: b['real_time'] / 1000.0 for b in data['benchmarks'] if b.get('aggregate_name') == 'median'}
def show(name, ours, theirs, label):
    print(f"{name:28s} ours {size_mb / ours:8.1f} MB/s   {label} {size_mb / theirs:8.1f} MB/s   ratio {theirs / ours:5.2f}")
show("download (vs curl)", med['BM_Download/iterations:3/real_time'], curl_s, "curl  ")
show("crc32 (vs python)", med['BM_FileCrc32/real_time'], py_s, "python")
print(f"{'warm fetch, 5000 files':28s} {med['BM_WarmFetch5000/iterations:5/real_time'] * 1000:8.1f} ms")
print(f"{'peak RSS of the bench':28s} {rss_kb / 1024:8.1f} MB (file {size_mb:.0f} MB)")
PY
