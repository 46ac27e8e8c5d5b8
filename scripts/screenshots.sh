#!/usr/bin/env bash
# Builds the program and renders the README's gallery (both languages) into docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh --target OrvanticInstaller >/dev/null
for lang in en tr; do
    build/bin/orvantic-installer --screenshots docs/screenshots --lang "$lang" >/dev/null
done
ls docs/screenshots
