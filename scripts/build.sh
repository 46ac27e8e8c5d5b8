#!/usr/bin/env bash
# Configures and builds into build/ (program at build/bin/orvantic-installer).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# ccache keeps compiled objects between builds and checkouts (paths are taken relative to the checkout).
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    # What the tests' precompiled header needs to be cached at all: ccache cannot see the macros a file defines ahead
    # of it nor whether it uses __DATE__ or __TIME__, and it is written just before the files that use it, which
    # ccache would otherwise take for a header changed during the build.
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" >/dev/null
cmake --build build "$@"
