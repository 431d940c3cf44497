#!/usr/bin/env bash
# Installs what is missing, builds Release (the program and its benchmarks in build/bench/),
# assembles the program folder build/app/ and starts Paylumo.
# Without a display it starts a private X server whose screen is served over VNC on 127.0.0.1 only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAYLUMO_TESTS=OFF -DPAYLUMO_BENCH=ON
cmake --build build -j "$(nproc)"

app="$root/build/app/Paylumo"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app"
fi

display=:${PAYLUMO_DISPLAY:-51}
port=$((5900 + ${display#:}))
Xvnc "$display" -localhost -SecurityTypes None -geometry 1440x900 -depth 24 -rfbport "$port" \
     >/tmp/paylumo-xvnc.log 2>&1 &
xvnc=$!
trap 'kill $xvnc 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
echo "Paylumo runs on a private display: connect a VNC viewer to 127.0.0.1:$port (no password, this machine only)."
DISPLAY=$display "$app"
