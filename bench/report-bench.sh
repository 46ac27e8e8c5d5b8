#!/usr/bin/env bash
# Speed and memory of the failure report's redaction on a ~100 MB install log, side by side with the same cleaning
# and rules (the line rules and the blocks over several lines) written plainly in Python
# (bench/redact_reference.py), in the same run and on the same file.
#
#   bench/report-bench.sh [build-dir] [megabytes]
#
# Prints, per contender, the time of the work itself (as each program measures it, file reading excluded), the
# whole process's wall-clock and processor time and its peak memory (from /usr/bin/time -v), and checks that the
# installer's redacted text is byte for byte the one Python produces.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
megabytes="${2:-100}"
bin="$build/bin/ReportBench"
[ -x "$bin" ] || { echo "build ReportBench first: cmake --build $build --target ReportBench" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian package: time)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/report-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
log="$work/install.log"

"$bin" --generate "$log" "$megabytes"
echo "log: $(wc -c <"$log") bytes, $(wc -l <"$log") lines"

run() { # name, then the command; keeps its output and /usr/bin/time's report
    local name="$1"
    shift
    /usr/bin/time -v "$@" >"$work/$name.out" 2>"$work/$name.time"
    cat "$work/$name.out"
}
# The installer's runs are short, so a neighbour's burst on a shared machine skews them: best of three.
ORVANTIC_BENCH_REPEAT=3 run make "$bin" --make "$log"
ORVANTIC_BENCH_REPEAT=3 run cpp "$bin" --redact "$log" "$work/cpp.redacted"
run python python3 "$here/redact_reference.py" "$log" --out "$work/python.redacted"

if cmp -s "$work/cpp.redacted" "$work/python.redacted"; then
    same="yes"
else
    same="NO"
fi

python3 - "$work" "$same" <<'EOF'
import re, sys
work, same = sys.argv[1], sys.argv[2]

def proc(name):
    t = open(f"{work}/{name}.time").read()
    get = lambda label: re.search(re.escape(label) + r":\s*(\S+)", t).group(1)
    wall = get("Elapsed (wall clock) time (h:mm:ss or m:ss)").split(":")
    wall = sum(float(x) * 60 ** i for i, x in enumerate(reversed(wall)))
    cpu = float(get("User time (seconds)")) + float(get("System time (seconds)"))
    rss = int(get("Maximum resident set size (kbytes)")) / 1024
    return wall, cpu, rss

def work_time(name, pattern):
    m = re.search(pattern, open(f"{work}/{name}.out").read())
    return float(m.group(1)), float(m.group(2))

cpp_wall, cpp_cpu = work_time("cpp", r"strip\+redact\+tail ([\d.]+) s wall = \d+ MB/s, ([\d.]+) s CPU")
py_wall, py_cpu = work_time("python", r"strip\+redact\+tail ([\d.]+) s wall = [\d.]+ MB/s, ([\d.]+) s CPU")
make_wall, make_cpu = work_time("make", r"make ([\d.]+) s wall = \d+ MB/s, ([\d.]+) s CPU")
size = 100.0
m = re.search(r"([\d.]+) MB", open(f"{work}/cpp.out").read())
if m:
    size = float(m.group(1))

rows = [
    ("installer: Report::make (best of 3)", make_wall, make_cpu, *proc("make")),
    ("installer: all lines (best of 3)", cpp_wall, cpp_cpu, *proc("cpp")),
    ("python re: all lines", py_wall, py_cpu, *proc("python")),
]
print()
print(f"{'':36} {'work wall':>10} {'MB/s':>8} {'work CPU':>9} | {'process wall':>12} {'CPU':>8} {'peak RSS':>9}")
for name, w, c, pw, pc, rss in rows:
    print(f"{name:36} {w:9.4f}s {size / w:8.1f} {c:8.4f}s | {pw:11.2f}s {pc:7.2f}s {rss:7.0f} MB")
print()
print(f"redacting every line: installer {py_wall / cpp_wall:.1f}x faster than python (wall), "
      f"{py_cpu / cpp_cpu:.1f}x less CPU")
print(f"building the report: installer {py_wall / make_wall:.0f}x faster than python redacting the whole log (wall)")
print(f"redacted texts identical: {same}")
EOF
[ "$same" = "yes" ]
