#!/usr/bin/env bash
# Installs every system package the build, the tests and the benchmarks need.
# Debian/Ubuntu through apt, macOS through Homebrew. Safe to run again: it only installs what is missing.
set -euo pipefail

debian_packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev libgl-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    xvfb xauth xdotool x11-utils x11-apps fonts-dejavu-core
    hyperfine time python3 procps ccache
    dpkg-dev binutils desktop-file-utils lintian
    # clang with its sanitizer and libFuzzer runtimes for the fuzz targets; llvm for symbolized sanitizer reports
    clang libclang-rt-dev llvm
    # the lint (scripts/lint.sh): formatting, clang-tidy with its parallel runner, shell scripts
    clang-format clang-tidy shellcheck
    # the real Docker engine (with its client, containerd and runc) that tests/App/RealDockerTest.cpp starts on a
    # socket of its own; unshare and mount (util-linux, always there) give it its own namespaces
    docker.io
)

if [ "$(uname -s)" = "Darwin" ]; then
    command -v brew >/dev/null || { echo "Homebrew is required: https://brew.sh" >&2; exit 1; }
    brew list --versions qt cmake ninja googletest google-benchmark hyperfine >/dev/null 2>&1 ||
        brew install qt cmake ninja googletest google-benchmark hyperfine
    exit 0
fi

missing=()
for p in "${debian_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# Installing docker.io starts the system's Docker service; the tests never use it (they start an engine of their
# own), so setup keeps it from starting with a policy that denies every service start for the length of the
# install. A policy already in place is the administrator's and stays in charge.
policy=/usr/sbin/policy-rc.d
own_policy=""
remove_own_policy() { [ -z "$own_policy" ] || $sudo rm -f "$policy"; }
if [[ " ${missing[*]} " == *" docker.io "* ]] && [ ! -e "$policy" ]; then
    trap remove_own_policy EXIT
    # noclobber: never replaces a policy that appeared meanwhile
    # shellcheck disable=SC2016 # $1 is the inner shell's
    $sudo sh -c 'set -C; printf "#!/bin/sh\nexit 101\n" >"$1" && chmod 755 "$1"' sh "$policy" && own_policy=1
fi

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
