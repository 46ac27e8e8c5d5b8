#!/usr/bin/env bash
# Installs what is missing, builds, and starts the installer with the given arguments (the wizard without any).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
exec ./build/bin/orvantic-installer "$@"
