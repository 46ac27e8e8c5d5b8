#!/usr/bin/env bash
# Writes three benchmark payloads into DIR, each printing LINES lines (default 1,000,000) of about 60 bytes, every
# tenth one a coloured step heading:
#   DIR/loop/install.sh  prints them with a bash loop, the way an install script prints;
#   DIR/awk/install.sh   prints them with an awk loop, a script that prints as fast as it can;
#   DIR/cat/install.sh   copies a pre-written file of them (DIR/cat/lines.txt) to its output, as fast as a pipe goes.
# The awk and cat payloads print exactly the same bytes.
#
#   bench/gen-lines.sh DIR [LINES]
set -euo pipefail
dir=${1:?usage: gen-lines.sh DIR [LINES]}
lines=${2:-1000000}
case "$lines" in '' | *[!0-9]*) echo "LINES must be a number" >&2; exit 2 ;; esac
mkdir -p "$dir/loop" "$dir/awk" "$dir/cat"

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

# The same lines from an awk loop: the awk payload runs it, and its output is the file the cat payload copies.
awk_program='BEGIN {
    for (i = 0; i < n; i++) {
        if (i % 10 == 0) printf "\033[1;32m==> [%d] step %07d of the benchmark run\033[0m\n", i / 10, i
        else printf "line %07d: the quick brown fox jumps over the lazy dog\n", i
    }
}'
awk -v n="$lines" "$awk_program" >"$dir/cat/lines.txt"
{
    printf '#!/usr/bin/env bash\n# Benchmark payload: %s lines from an awk loop, as fast as awk prints.\n' "$lines"
    printf 'exec awk -v n=%s %q\n' "$lines" "$awk_program"
} >"$dir/awk/install.sh"
cat >"$dir/cat/install.sh" <<'SCRIPT'
#!/usr/bin/env bash
# Benchmark payload: copies the pre-written lines to its output.
exec cat "$(dirname "${BASH_SOURCE[0]}")/lines.txt"
SCRIPT
printf '1.3.0\n' | tee "$dir/loop/VERSION" "$dir/awk/VERSION" >"$dir/cat/VERSION"
echo "wrote $dir/loop, $dir/awk and $dir/cat ($(wc -c <"$dir/cat/lines.txt") bytes of output each)"
