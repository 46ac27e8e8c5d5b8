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
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" >/dev/null
cmake --build build "$@"
