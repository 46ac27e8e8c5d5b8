#!/usr/bin/env bash
# Builds the tests with sanitizers, each kind in a folder of its own, and runs them.
#
#   ./scripts/sanitize.sh address   AddressSanitizer + UndefinedBehaviorSanitizer, every test, in build-asan/
#   ./scripts/sanitize.sh thread    ThreadSanitizer, the suites that run threads, in build-tsan/
#
# The program the tests start is built the same way, so a fault in a headless run fails its test too.
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-address}"
root="$PWD"

# The suites whose code runs threads: the runner, the engine, the shell, the headless mode and the wizard's model (its
# checks, its flow, its run, its end and its quit signals, its one-shot work and its line stream).
threaded=(ScriptRunnerTest EngineTest ShellTest HeadlessTest HeadlessFailureTest HeadlessFaultsTest
    HeadlessHostileTest HeadlessStdoutTest HeadlessInterruptTest HeadlessLogVolumeTest WizardModelChecksTest
    WizardModelFlowTest WizardModelRunTest WizardModelTeardownTest WizardQuitSignalTest BackgroundTest LineStreamTest)

case "$kind" in
address) dir=build-asan sanitizers="address;undefined" ;;
thread) dir=build-tsan sanitizers="thread" ;;
*)
    echo "usage: $0 address|thread" >&2
    exit 2
    ;;
esac

./scripts/setup.sh
# shellcheck source=scripts/ccache.sh
source scripts/ccache.sh
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DORVANTIC_SANITIZE=$sanitizers" "${launcher[@]}" \
    >/dev/null

# Tests that wait for a real window give the instrumented program this many times longer.
export ORVANTIC_TEST_SLOWDOWN=4
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# No strict_string_checks: it takes strndup's length as the size of the buffer, which is not what strndup reads,
# and so reports the X keyboard library's correct calls when the wizard opens a window.
export ASAN_OPTIONS="detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="suppressions=$root/tests/sanitizers/tsan.supp:second_deadlock_stack=1:print_suppressions=0"

if [ "$kind" = address ]; then
    cmake --build "$dir"
    ctest --test-dir "$dir" --output-on-failure --timeout 600 -j "$(nproc)"
    exit 0
fi

cmake --build "$dir" --target OrvanticInstaller "${threaded[@]}"
# Only these suites are built here, so they run directly rather than through CTest; a report fails the suite.
failed=()
for t in "${threaded[@]}"; do
    echo "==> $t"
    if ! "$dir/bin/$t" --gtest_brief=1; then
        failed+=("$t")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "ThreadSanitizer: failed: ${failed[*]}" >&2
    exit 1
fi
