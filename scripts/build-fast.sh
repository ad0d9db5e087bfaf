#!/usr/bin/env bash
# Builds the game and its benchmarks for speed into build-fast/ (override with
# FAST_BUILD_DIR): optimised across files, then built again from a profile of a late-game
# benchmark and a short economy simulation. This is the build for long simulations and for
# the speed figures; it plays and reports exactly as the everyday build does, only faster.
set -euo pipefail
cd "$(dirname "$0")/.."
"$(pwd)/scripts/deps.sh"
build="${FAST_BUILD_DIR:-build-fast}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"
profile="$build/profile"
jobs="$(nproc)"
configure() {
    # The profile's files are named after each object's path, so both passes build in the
    # same folder; a missing profile (code the training never ran) is not worth a warning.
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON \
        -DCMAKE_CXX_FLAGS="$1" -DCMAKE_EXE_LINKER_FLAGS="$2" -DCMAKE_SHARED_LINKER_FLAGS="$2" >/dev/null
}
rm -rf "$profile"
mkdir -p "$profile"
configure "-fprofile-generate -fprofile-update=single -fprofile-dir=$profile" "-fprofile-generate"
cmake --build "$build" -j"$jobs" --target roadside roadside_bench
# The training: what designers run, and the frame the benchmarks time.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$build/roadside" simulate --game-seconds 600 --seeds 1 \
    --out "$scratch/greedy" >/dev/null
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$build/roadside" simulate --game-seconds 600 --seeds 1 \
    --player casual --out "$scratch/casual" >/dev/null
"$build/roadside_bench" --benchmark_filter='LateGame' >/dev/null
configure "-fprofile-use -fprofile-partial-training -fprofile-dir=$profile -Wno-missing-profile" ""
cmake --build "$build" -j"$jobs" --target roadside roadside_bench
echo "built $build/roadside and $build/roadside_bench"
