# shellcheck shell=bash
# shellcheck disable=SC2034 # launcher is read by the scripts that source this file
# Sourced by the build scripts: sets `launcher` to the CMake arguments that build through ccache, when it is there.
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
