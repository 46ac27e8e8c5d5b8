#!/usr/bin/env bash
# Whole-process benchmark of the headless mode against running the same script directly:
#
#   bash install.sh docker > file                                   (the script alone)
#   orvantic-installer --headless-config c.json --payload P > file  (the script through the installer)
#
# for a script that prints LINES lines (default 1,000,000, about 58 MB, every tenth with colour sequences), side by
# side with hyperfine (medians), then the peak memory and CPU time of each with /usr/bin/time. Three scripts (see
# gen-lines.sh): "loop" prints its lines with a bash loop, the way an install script does; "awk" prints them as fast
# as an awk loop goes; "cat" copies a pre-written file, a producer that costs next to nothing, so what is left is the
# installer's own cost per line. For each it prints the wall-time ratio, the installer's cost per line (the extra
# wall time, and the extra CPU time, divided by the number of lines) and its peak memory beside the output's size.
# Fake docker first on PATH; everything happens in a temporary folder.
#
#   bench/headless-bench.sh    environment: LINES, RUNS (default 5), KINDS (default "loop awk cat"), ORVANTIC_BIN,
#                              BENCH_PORT (default 18470)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${ORVANTIC_BIN:-$root/build/bin/orvantic-installer}
lines=${LINES:-1000000}
runs=${RUNS:-5}
kinds=${KINDS:-loop awk cat}
port=${BENCH_PORT:-18470}
[ -x "$bin" ] || { echo "build the program first ($bin)" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/orvantic-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" PATH="$root/tests/fixtures/bin:$PATH"
unset XDG_STATE_HOME
mkdir -p "$HOME"
"$root/bench/gen-lines.sh" "$work/payloads" "$lines"

for kind in $kinds; do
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

    # Peak memory and CPU time (user + system, the script's included) of one more run of each.
    measure() {
        eval "$prepare"
        { /usr/bin/time -f '%M %U %S' bash -c "$1" 2>&1 >/dev/null; } | tail -n 1
    }
    direct_use=$(measure "$direct")
    headless_use=$(measure "$headless")
    output_bytes=$(wc -c <"$work/direct.out")

    python3 - "$work/$kind-times.json" "$lines" "$output_bytes" "$direct_use" "$headless_use" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
lines, size = int(sys.argv[2]), int(sys.argv[3])
d, h = r["bash script > file"]["median"], r["headless installer > file"]["median"]
(d_kb, d_user, d_sys), (h_kb, h_user, h_sys) = ([float(v) for v in a.split()] for a in sys.argv[4:6])
print(f"wall time (median): bash {d:.3f} s, headless {h:.3f} s, ratio {h / d:.2f}")
print(f"installer's cost per line: {(h - d) / lines * 1e6:.3f} us wall, "
      f"{((h_user + h_sys) - (d_user + d_sys)) / lines * 1e6:.3f} us CPU")
print(f"peak memory: bash {d_kb / 1024:.0f} MB, headless {h_kb / 1024:.0f} MB "
      f"({h_kb * 1024 / size:.2f}x the output's {size / 1e6:.1f} MB)")
PY
done
