#!/usr/bin/env bash
# The README's run command, start to finish: packages, build, a demo cluster
# with the demo database, the webhook receiver and the host under Xvfb. The
# host's start-up check opens the register and quits; the run must end with it.
set -euo pipefail
src=$1 build=$2
dir=/tmp/inv-run-test port=54327 webhook_port=18089
cleanup() {
  if [ -f "$dir.webhook.pid" ]; then kill "$(cat "$dir.webhook.pid")" 2>/dev/null || true; fi
  "$src/tools/pgcluster.sh" stop --dir "$dir" --port "$port" >/dev/null 2>&1 || true
  rm -rf "$dir" "$dir.webhook.pid" "$dir.webhook.log"
}
trap cleanup EXIT
cleanup
out=$(env -u DISPLAY -u WAYLAND_DISPLAY INV_BUILD_DIR="$build" INV_DEMO_DIR="$dir" INV_DEMO_PORT="$port" \
  INV_DEMO_WEBHOOK_PORT="$webhook_port" INVENTARIO_HOST_CHECK=1 QT_QPA_PLATFORM=xcb \
  timeout 300 "$src/tools/dev.sh" run 2>&1) || { echo "$out"; echo "run command failed"; exit 1; }
echo "$out"
grep -q "inventario-host check: main window shown, register Inventário" <<<"$out"
# The receiver the run started answers on its port.
(exec 3<>/dev/tcp/127.0.0.1/$webhook_port) 2>/dev/null || { echo "webhook receiver not running"; exit 1; }
