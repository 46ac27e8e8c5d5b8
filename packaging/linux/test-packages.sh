#!/usr/bin/env bash
# Tests the Linux packages the way a user meets them:
#   the .deb: its control fields (Depends computed from the program's libraries) and contents (paths, modes, owner),
#             lintian with no error and no warning,
#             then installed with apt on this machine (which pulls in what it depends on), the installed program run
#             headless against the fake docker, and removed with --purge, leaving none of its files behind;
#   the .tar.gz: unpacked into a temporary folder and its program run headless from there.
# Installing needs root (or sudo); the script refuses when the package is already installed, so it never replaces
# or removes a copy it did not put there.
#
#   packaging/linux/test-packages.sh PACKAGE.deb PACKAGE.tar.gz
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 PACKAGE.deb PACKAGE.tar.gz" >&2; exit 2; }
deb=$(realpath "$1")
tgz=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$(tr -d '[:space:]' <"$root/payload/VERSION")
work=$(mktemp -d "${TMPDIR:-/tmp}/orvantic-package-test-XXXXXX")
failures=0
installed_by_us=false

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

cleanup() {
    if $installed_by_us; then
        $sudo apt-get remove --purge -y -qq orvantic-installer >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

pass() { echo "ok    $*"; }
fail() { echo "FAIL  $*"; failures=$((failures + 1)); }
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

# Two local ports nothing listens on now (the program's checks probe them).
free_ports() {
    python3 -c 'import socket
a, b = socket.socket(), socket.socket()
a.bind(("127.0.0.1", 0)); b.bind(("127.0.0.1", 0))
print(a.getsockname()[1], b.getsockname()[1])'
}

# Runs PROGRAM headless as a fresh user would, against the fake docker; passes when it ends "RESULT: ok …", status 0.
run_headless() {
    local program=$1 name=$2
    local home="$work/home-$name" out="$work/headless-$name.out"
    mkdir -p "$home"
    local ports port
    ports=$(free_ports)
    port=${ports% *}
    printf '{"dir": "%s/orvantic", "uiLang": "en", "port": %s, "grpcPort": %s}\n' "$home" "$port" "${ports#* }" \
        >"$work/$name.json"
    local status=0
    env -i HOME="$home" PATH="$root/tests/fixtures/bin:/usr/bin:/bin" LANG=C.UTF-8 ORVANTIC_WAIT_SECONDS=10 \
        "$program" --headless-config "$work/$name.json" >"$out" 2>&1 || status=$?
    if [ "$status" -eq 0 ] && tail -n 1 "$out" | grep -q "^RESULT: ok http://localhost:$port"; then
        return 0
    fi
    echo "      status $status; output:" && sed 's/^/      | /' "$out"
    return 1
}

# ---- The .deb: control fields ----------------------------------------------------------------------------------------
info=$(dpkg-deb --info "$deb")
field() { dpkg-deb --field "$deb" "$1"; }
check "Package is orvantic-installer" test "$(field Package)" = "orvantic-installer"
check "Version is the payload's ($version)" test "$(field Version)" = "$version"
check "Architecture is this machine's" test "$(field Architecture)" = "$(dpkg --print-architecture)"
check "Maintainer is set" test -n "$(field Maintainer)"
described() { # a summary line, then the long text, with no CMake list separators in it
    local text
    text=$(field Description)
    [[ "$text" == *$'\n'* && "$text" != *";"* ]]
}
check "Description is a summary and a text" described
depends=$(field Depends)
echo "      Depends: $depends"
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6; do
    check "Depends names $library (computed)" grep -Eq "(^|, )${library//+/\\+}( |,|$)" <<<"$depends"
done
check "the package's own files are listed with checksums" grep -q md5sums <<<"$info"

# ---- The .deb: contents ----------------------------------------------------------------------------------------------
contents=$(dpkg-deb --contents "$deb")
has() { # has MODE PATH
    awk -v mode="$1" -v path="./$2" '$1 == mode && $2 == "root/root" && $NF == path {found = 1} END {exit !found}' \
        <<<"$contents"
}
check "program, 0755" has -rwxr-xr-x usr/bin/orvantic-installer
check "install.sh keeps its run bits" has -rwxr-xr-x usr/share/orvantic-installer/payload/install.sh
check "uninstall.sh keeps its run bits" has -rwxr-xr-x usr/share/orvantic-installer/payload/uninstall.sh
check "payload VERSION, 0644" has -rw-r--r-- usr/share/orvantic-installer/payload/VERSION
check "compose file, 0644" has -rw-r--r-- usr/share/orvantic-installer/payload/deploy/docker/compose.yaml
check "desktop entry" has -rw-r--r-- usr/share/applications/orvantic-installer.desktop
check "scalable icon" has -rw-r--r-- usr/share/icons/hicolor/scalable/apps/orvantic-installer.svg
check "48 px icon" has -rw-r--r-- usr/share/icons/hicolor/48x48/apps/orvantic-installer.png
check "licence" has -rw-r--r-- usr/share/doc/orvantic-installer/LICENSE.md
check "copyright file" has -rw-r--r-- usr/share/doc/orvantic-installer/copyright
check "changelog" has -rw-r--r-- usr/share/doc/orvantic-installer/changelog.gz
check "manual page" has -rw-r--r-- usr/share/man/man1/orvantic-installer.1.gz
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/orvantic-installer.desktop \
    >"$work/orvantic-installer.desktop"
check "desktop entry passes desktop-file-validate" desktop-file-validate "$work/orvantic-installer.desktop"
check "nothing outside /usr" test -z "$(awk '$NF !~ /^\.\/(usr(\/.*)?)?$/' <<<"$contents")"
check "every entry owned by root" test -z "$(awk '$2 != "root/root"' <<<"$contents")"
check "no group- or world-writable entry" test -z "$(awk 'substr($1, 6, 1) == "w" || substr($1, 9, 1) == "w"' \
    <<<"$contents")"

# ---- The .deb: lintian ----------------------------------------------------------------------------------------------
lintian_clean() {
    local status=0
    lintian --fail-on error,warning "$deb" >"$work/lintian.out" 2>&1 || status=$?
    [ "$status" -eq 0 ] && return 0
    sed 's/^/      | /' "$work/lintian.out"
    return 1
}
check "lintian reports no error and no warning" lintian_clean

# ---- The .deb: install, run, remove ----------------------------------------------------------------------------------
if dpkg-query -W -f='${Status}' orvantic-installer 2>/dev/null | grep -q "install ok installed"; then
    echo "orvantic-installer is already installed on this machine; remove it first (this test installs and removes" \
        "its own copy)" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if $sudo apt-get install -y -qq "$deb" >"$work/apt-install.log" 2>&1; then
    installed_by_us=true
    pass "apt-get installs the .deb with its dependencies"
else
    fail "apt-get installs the .deb with its dependencies" && sed 's/^/      | /' "$work/apt-install.log"
fi
if $installed_by_us; then
    dpkg-query -L orvantic-installer >"$work/files"
    check "the program is on PATH at /usr/bin" test "$(command -v orvantic-installer)" = "/usr/bin/orvantic-installer"
    check "the installed program runs headless and finds its payload" run_headless /usr/bin/orvantic-installer deb
    check "the installed program names its version" \
        test "$(/usr/bin/orvantic-installer --version)" = "orvantic-installer $version"
    if $sudo apt-get remove --purge -y -qq orvantic-installer >"$work/apt-remove.log" 2>&1; then
        installed_by_us=false
        pass "apt-get removes it"
    else
        fail "apt-get removes it" && sed 's/^/      | /' "$work/apt-remove.log"
    fi
    left=$(while read -r path; do
        # Shared folders (/usr, /usr/share/icons/…) stay; every file and every folder of ours must be gone.
        if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "$path" == *orvantic-installer* ]]; }; then echo "$path"; fi
    done <"$work/files")
    check "nothing of it is left" test -z "$left"
    # shellcheck disable=SC2001 # sed prefixes each line of the list, not only the first
    [ -z "$left" ] || sed 's/^/      left: /' <<<"$left"
    # shellcheck disable=SC2016 # single quotes on purpose: the inner bash hands ${Status} to dpkg-query unexpanded
    check "dpkg no longer knows it" bash -c '! dpkg-query -W -f="\${Status}" orvantic-installer 2>/dev/null |
        grep -q "ok installed"'
fi

# ---- The .tar.gz: unpacked anywhere, run from there ------------------------------------------------------------------
mkdir -p "$work/unpacked"
tar -xzf "$tgz" -C "$work/unpacked"
program=$(find "$work/unpacked" -path '*/bin/orvantic-installer' -type f | head -n 1)
check "the .tar.gz holds bin/orvantic-installer" test -n "$program"
[ -z "$program" ] || check "the unpacked program runs headless and finds its payload" run_headless "$program" tgz

echo
if [ "$failures" -eq 0 ]; then
    echo "packages: all checks passed"
else
    echo "packages: $failures check(s) failed"
    exit 1
fi
