#!/usr/bin/env bash
# Builds Roadside and opens the game window. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
exec "${BUILD_DIR:-build}/roadside" "$@"
