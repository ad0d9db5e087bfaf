#!/usr/bin/env bash
# Builds Roadside and runs every test, with no display and no sound card needed.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j"$(nproc)" --timeout 300
