#!/usr/bin/env bash
# Installs what is missing, builds the program and makes its packages in build/packages/:
#   Linux: orvantic-installer_<version>_<architecture>.deb and orvantic-installer-<version>-Linux-<machine>.tar.gz
#   macOS: Orvantic-Installer-<version>.dmg (signed and notarised when packaging/macos/sign-and-notarize.sh finds
#          its identity and credentials in the environment)
#
#   ./scripts/package.sh          make the packages
#   ./scripts/package.sh --test   make them, then test them (Linux): check the .deb's control fields and contents,
#                                 install it with apt (as root or with sudo), run the installed program headless
#                                 against the fake docker, remove it and check nothing is left; run the program
#                                 unpacked from the .tar.gz too
set -euo pipefail
cd "$(dirname "$0")/.."

test_packages=false
case "${1:-}" in
"") ;;
--test) test_packages=true ;;
*) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

./scripts/build.sh --target OrvanticInstaller icons docs
rm -rf build/packages
(cd build && cpack)
echo "packages:"
for package in build/packages/*.deb build/packages/*.tar.gz build/packages/*.dmg; do
    [ -e "$package" ] && echo "  $package"
done

if $test_packages; then
    if [ "$(uname -s)" != "Linux" ]; then
        echo "--test checks the Linux packages; there are none on $(uname -s)" >&2
        exit 2
    fi
    packaging/linux/test-packages.sh build/packages/*.deb build/packages/*.tar.gz
fi
