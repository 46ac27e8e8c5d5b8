#!/usr/bin/env bash
# From process start to the wizard's window on screen, under a virtual X server, over several runs; and the whole
# screenshot mode (13 pages rendered and encoded) with hyperfine and its peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin/orvantic-installer
runs=${RUNS:-10}
home=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$home"' EXIT

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null)
read -r number <&3
xvfb=$(pgrep -n Xvfb)
export DISPLAY=":$number"

echo "process start → window mapped, $runs runs (ms):"
for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    HOME="$home" "$bin" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name '^Orvantic ' >/dev/null 2>&1; do :; done
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done | sort -n | awk '{ a[NR] = $1 } END { printf "  min %d  median %d  max %d\n", a[1], a[int((NR + 1) / 2)], a[NR] }'

shots=$(mktemp -d)
hyperfine --warmup 2 --runs "${SHOT_RUNS:-10}" "$bin --screenshots $shots --lang en"
/usr/bin/time -f "screenshot mode peak memory: %M KB" "$bin" --screenshots "$shots" --lang en >/dev/null
rm -rf "$shots"
