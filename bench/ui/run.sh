#!/bin/sh
# The whole-update responsiveness figure: the real program headless (SDL's dummy video) against
# the reference server, throttled so that the download takes a while, onto a declared medium whose
# record names the vehicle. Runs the update RUNS times and prints the median of the longest gap
# between two turns of the user-interface loop (aim: none over 50 ms).
#   usage: bench/ui/run.sh BUILD_DIR [RUNS] [SIZE_MIB] [THROTTLE_BYTES_PER_S]
set -eu
BUILD=$(cd "${1:?usage: run.sh BUILD_DIR [RUNS] [SIZE_MIB] [THROTTLE]}" && pwd)
RUNS=${2:-3}
SIZE_MIB=${3:-24}
THROTTLE=${4:-4194304}
WORK=$(mktemp -d)
SERVER_PID=
cleanup() { [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT INT TERM

# The program folder: the benchmark beside the built skin (the program finds its skin and writes
# its logs and downloads beside itself).
mkdir -p "$WORK/program" "$WORK/config/MirevoQRNB" "$WORK/runtime"
chmod 700 "$WORK/runtime"
cp "$BUILD/bin/bench_ui" "$WORK/program/"
ln -s "$BUILD/MirevoQRNB/HALVIK" "$WORK/program/HALVIK"

"$BUILD/bin/make-demo-content" "$WORK/content" --size "$SIZE_MIB" --files 150 > /dev/null
"$BUILD/bin/update-server" --content "$WORK/content" --port-file "$WORK/port" --throttle "$THROTTLE" \
  > "$WORK/server.log" 2>&1 &
SERVER_PID=$!
for _ in $(seq 50); do [ -s "$WORK/port" ] && break; sleep 0.1; done
PORT=$(tr -cd '0-9' < "$WORK/port")
printf '[Software\\\\MirevoQRNB\\\\Updater\\\\reserved\\\\]\nUPDATE_SERVER_URL=127.0.0.1:%s\nSSL=0\n' "$PORT" \
  > "$WORK/config/MirevoQRNB/Software_MirevoQRNB_Updater_reserved.ini"
echo "E: $WORK/card removable NAVI 4G" > "$WORK/volumes"

for run in $(seq "$RUNS"); do
  # Each run starts from an old medium of the vehicle and an empty download folder.
  rm -rf "$WORK/card" "$WORK/program/Download"
  mkdir -p "$WORK/card/swversion"
  echo "ALDER.STD_H.2020.1.0.AL-24" > "$WORK/card/swversion/swversion.info"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime" \
    MIREVO_VOLUMES="$WORK/volumes" "$WORK/program/bench_ui" > "$WORK/run$run.out" 2> "$WORK/run$run.err" || {
    echo "bench_ui: run $run failed" >&2; tail -20 "$WORK/run$run.err" >&2; exit 1; }
  sed -n 's/^longest UI tick gap: \([0-9]*\) ms.*/\1/p' "$WORK/run$run.out" >> "$WORK/gaps"
  echo "run $run: $(cat "$WORK/run$run.out")" >&2
done
MEDIAN=$(sort -n "$WORK/gaps" | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "UI tick gap during a whole update (longest, median of $RUNS runs): $MEDIAN ms"
# The row of the benchmark table (bench/table.py reads this last line).
MET=false
[ "$MEDIAN" -le 50 ] && MET=true
printf '{"line": "longest UI tick gap, whole update: ms", "ours": "%s", "theirs": "—", "ratio": null, "aim": "≤ 50 ms", "met": %s}\n' \
  "$MEDIAN" "$MET"
