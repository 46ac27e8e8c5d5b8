#!/usr/bin/env bash
# Writes two benchmark payloads into DIR, each printing LINES lines (default 1,000,000) of about 60 bytes, every
# tenth one a coloured step heading:
#   DIR/loop/install.sh  prints them with a bash loop, the way an install script prints;
#   DIR/cat/install.sh   copies a pre-written file of them (DIR/cat/lines.txt) to its output, as fast as a pipe goes.
#
#   bench/gen-lines.sh DIR [LINES]
set -euo pipefail
dir=${1:?usage: gen-lines.sh DIR [LINES]}
lines=${2:-1000000}
case "$lines" in '' | *[!0-9]*) echo "LINES must be a number" >&2; exit 2 ;; esac
mkdir -p "$dir/loop" "$dir/cat"

cat >"$dir/loop/install.sh" <<SCRIPT
#!/usr/bin/env bash
# Benchmark payload: $lines lines of about 60 bytes, every tenth a coloured heading.
i=0
while [ "\$i" -lt $lines ]; do
    if [ \$((i % 10)) -eq 0 ]; then
        printf '\\033[1;32m==> [%d] step %07d of the benchmark run\\033[0m\\n' \$((i / 10)) "\$i"
    else
        printf 'line %07d: the quick brown fox jumps over the lazy dog\\n' "\$i"
    fi
    i=\$((i + 1))
done
SCRIPT

# The same lines, written once with awk (fast), for the payload that only copies them.
awk -v n="$lines" 'BEGIN {
    for (i = 0; i < n; i++) {
        if (i % 10 == 0) printf "\033[1;32m==> [%d] step %07d of the benchmark run\033[0m\n", i / 10, i
        else printf "line %07d: the quick brown fox jumps over the lazy dog\n", i
    }
}' >"$dir/cat/lines.txt"
cat >"$dir/cat/install.sh" <<'SCRIPT'
#!/usr/bin/env bash
# Benchmark payload: copies the pre-written lines to its output.
exec cat "$(dirname "${BASH_SOURCE[0]}")/lines.txt"
SCRIPT
printf '1.3.0\n' | tee "$dir/loop/VERSION" >"$dir/cat/VERSION"
echo "wrote $dir/loop and $dir/cat ($(wc -c <"$dir/cat/lines.txt") bytes of output each)"
