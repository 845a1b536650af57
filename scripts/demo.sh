#!/usr/bin/env bash
# The demo: the reference update server on sample content, a simulated medium, the command-line
# engine bringing the medium up to date, and then the updater window on the same server.
set -euo pipefail
tree=${1:-build/release}
root=$(pwd)
demo=$root/$tree/demo
bin=$root/$tree/bin
program=$root/$tree/MirevoQRNB
port=${DEMO_PORT:-18088}

mkdir -p "$demo/card" "$demo/config/MirevoQRNB" "$demo/runtime"
chmod 700 "$demo/runtime"
export XDG_CONFIG_HOME=$demo/config XDG_RUNTIME_DIR=$demo/runtime
export MIREVO_VOLUMES=$demo/volumes
echo "E: $demo/card removable NAVI 16G" >"$MIREVO_VOLUMES"

# The updater and the command line read the same settings key.
printf '[Software\\\\MirevoQRNB\\\\Updater\\\\reserved\\\\]\nUPDATE_SERVER_URL=127.0.0.1:%s\nSSL=0\n' "$port" \
  >"$demo/config/MirevoQRNB/Software_MirevoQRNB_Updater_reserved.ini"

if [ ! -d "$demo/content" ]; then
  echo "demo: writing sample content"
  "$bin/make-demo-content" "$demo/content"
fi

"$bin/update-server" --content "$demo/content" --port "$port" --journal "$demo/journal.jsonl" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break
  sleep 0.1
done

cli=("$bin/mirevo-cli")
echo "demo: vehicle models on the server"
"${cli[@]}" models
read -r model submodel < <("${cli[@]}" --json models | python3 -c '
import json, sys
m = json.load(sys.stdin)["models"][0]
print(m["model"], m["submodels"][0]["submodel"])')
echo "demo: latest versions of $model $submodel"
"${cli[@]}" latest "$model" "$submodel"
echo "demo: downloading"
# Exit code 3: nothing to do, as on a second run of the demo.
"${cli[@]}" download "$model" "$submodel" || [ $? -eq 3 ]
echo "demo: installing onto the simulated medium E: ($demo/card)"
"${cli[@]}" install "$model" "$submodel" --to 'E:\' --clear || [ $? -eq 3 ]
echo "demo: the medium's records"
"${cli[@]}" media 'E:\'

echo "demo: starting the updater"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$program/MirevoQRNB"
else
  echo "demo: no display; running the updater on a virtual screen for 8 seconds and saving a screenshot"
  Xvfb :77 -screen 0 1280x800x24 >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  DISPLAY=:77 "$program/MirevoQRNB" &
  app=$!
  sleep 6
  DISPLAY=:77 import -window root "$demo/updater.png" 2>/dev/null && echo "demo: screenshot in $demo/updater.png"
  kill $app 2>/dev/null || true
  sleep 1
  kill $xvfb 2>/dev/null || true
fi
