#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang into build-fuzz/ and runs each on its seed corpus.
#
#   ./scripts/fuzz.sh [seconds per target] [target…]     (default: 60 seconds, every target)
#
# New inputs go to build-fuzz/corpus/<target>/; an input that breaks a target is kept as
# build-fuzz/findings/<target>-crash-… (replay it with build-fuzz/bin/<target> FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
[ $# -gt 0 ] && shift
./scripts/setup.sh
# shellcheck source=scripts/ccache.sh
source scripts/ccache.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DORVANTIC_BUILD_FUZZERS=ON -DORVANTIC_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for seeds in tests/fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build-fuzz/findings
rm -f build-fuzz/failed
# One target per core at a time, each for its whole time, so every target gets the same fuzzing as one after the
# other; at most 8 together, so that all of them at their RSS limit fit in 16 GB. Each target's lines are printed
# together when it ends.
fuzz_one() {
    local t="$1" out
    mkdir -p "build-fuzz/corpus/$t"
    out="==> $t: ${seconds}s"$'\n'
    if ! "build-fuzz/bin/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/findings/$t-" "build-fuzz/corpus/$t" "tests/fuzz/corpus/$t" \
        >"build-fuzz/$t.log" 2>&1; then
        echo "$t" >>build-fuzz/failed
        out+="$(tail -n 40 "build-fuzz/$t.log")"$'\n'
    fi
    out+="$(grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units)' "build-fuzz/$t.log")"
    printf '%s\n' "$out"
}
export -f fuzz_one
export seconds
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
printf '%s\0' "${targets[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'fuzz_one "$@"' _
failed=()
[ -f build-fuzz/failed ] && mapfile -t failed <build-fuzz/failed
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]} (inputs in build-fuzz/findings/)" >&2
    exit 1
fi
