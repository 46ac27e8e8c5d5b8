#!/usr/bin/env bash
# Whole-process benchmark of the headless mode against running the same script directly:
#
#   bash install.sh docker > file                                   (the script alone)
#   orvantic-installer --headless-config c.json --payload P > file  (the script through the installer)
#
# for a script that prints LINES lines (default 1,000,000, about 60 MB, every tenth with colour sequences), side by
# side with hyperfine, then the peak memory of each with /usr/bin/time -v. Two scripts: "loop" prints its lines with a
# bash loop, the way an install script does; "cat" copies a pre-written file, so the installer's own cost per line
# dominates. Fake docker first on PATH; everything happens in a temporary folder.
#
#   bench/headless-bench.sh            environment: LINES, RUNS (default 3), ORVANTIC_BIN, BENCH_PORT (default 18470)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${ORVANTIC_BIN:-$root/build/bin/orvantic-installer}
lines=${LINES:-1000000}
runs=${RUNS:-3}
port=${BENCH_PORT:-18470}
[ -x "$bin" ] || { echo "build the program first ($bin)" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/orvantic-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" PATH="$root/tests/fixtures/bin:$PATH"
unset XDG_STATE_HOME
mkdir -p "$HOME"
"$root/bench/gen-lines.sh" "$work/payloads" "$lines"

for kind in loop cat; do
    payload="$work/payloads/$kind"
    printf '{"dir": "%s", "port": %d, "grpcPort": %d, "uiLang": "en"}\n' "$work/install-$kind" "$port" "$((port + 1))" \
        >"$work/$kind.json"
    # Each run starts from an empty installation folder and log folder, so no run pays for the previous one.
    prepare="rm -rf '$work/install-$kind' '$HOME/.local/state'"
    direct="bash '$payload/install.sh' docker --yes > '$work/direct.out'"
    headless="'$bin' --headless-config '$work/$kind.json' --payload '$payload' > '$work/headless.out'"

    echo
    echo "== $kind: $lines lines"
    hyperfine --style basic --warmup 1 --runs "$runs" --prepare "$prepare" --export-json "$work/$kind-times.json" \
        -n "bash script > file" "$direct" -n "headless installer > file" "$headless"

    tail -n 1 "$work/headless.out"
    [ "$(tail -n 1 "$work/headless.out")" = "RESULT: ok http://localhost:$port" ] || { echo "the headless run failed" >&2; exit 1; }
    headless_lines=$(($(wc -l <"$work/headless.out") - 5)) # docker:, log:, the copy and command notes, RESULT:
    [ "$headless_lines" -eq "$lines" ] || { echo "expected $lines script lines, got $headless_lines" >&2; exit 1; }

    python3 - "$work/$kind-times.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
d, h = r["bash script > file"]["mean"], r["headless installer > file"]["mean"]
print(f"wall time: bash {d:.2f} s, headless {h:.2f} s, ratio {h / d:.2f}")
PY
    eval "$prepare"
    direct_kb=$( { /usr/bin/time -v bash -c "$direct" 2>&1 >/dev/null; } | awk -F': ' '/Maximum resident/ {print $2}')
    eval "$prepare"
    headless_kb=$( { /usr/bin/time -v bash -c "$headless" 2>&1 >/dev/null; } | awk -F': ' '/Maximum resident/ {print $2}')
    echo "peak memory: bash $((direct_kb / 1024)) MB, headless $((headless_kb / 1024)) MB"
done
