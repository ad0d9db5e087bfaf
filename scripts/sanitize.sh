#!/usr/bin/env bash
# The checks beyond ./scripts/test.sh, run by CI after it:
#   1. the whole project built with clang, every test run;
#   2. the tests built with AddressSanitizer + UndefinedBehaviorSanitizer (clang), every test run;
#   3. the save-reader fuzzer built and run from the seed corpus for FUZZ_SECONDS (60).
# Build dirs: build-clang/, build-asan/, build-fuzz/ (override with CLANG_DIR, ASAN_DIR,
# FUZZ_DIR). Usage: scripts/sanitize.sh [clang|asan|fuzz]... (all three by default)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
jobs="$(nproc)"
clang_dir="${CLANG_DIR:-build-clang}"
asan_dir="${ASAN_DIR:-build-asan}"
fuzz_dir="${FUZZ_DIR:-build-fuzz}"
steps=("$@")
[ ${#steps[@]} -eq 0 ] && steps=(clang asan fuzz)

configure() {
  local dir="$1"
  shift
  cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

for step in "${steps[@]}"; do
  started=$SECONDS
  case "$step" in
    clang)
      echo "== clang: build and test"
      configure "$clang_dir"
      cmake --build "$clang_dir" -j"$jobs"
      ctest --test-dir "$clang_dir" --output-on-failure -j"$jobs" --timeout 300
      ;;
    asan)
      echo "== AddressSanitizer + UndefinedBehaviorSanitizer: build and test"
      # ctest gives every test the sanitizer settings (tests/sanitize/lsan.supp and the rest).
      configure "$asan_dir" -DROADSIDE_SANITIZE=ON -DROADSIDE_BENCH=OFF
      cmake --build "$asan_dir" -j"$jobs"
      ctest --test-dir "$asan_dir" --output-on-failure -j"$jobs" --timeout 900
      ;;
    fuzz)
      seconds="${FUZZ_SECONDS:-60}"
      echo "== fuzzer: save reader, ${seconds} s from tests/fuzz/corpus"
      configure "$fuzz_dir" -DROADSIDE_FUZZ=ON -DROADSIDE_TESTS=OFF -DROADSIDE_BENCH=OFF -DROADSIDE_FRONTEND=OFF
      cmake --build "$fuzz_dir" -j"$jobs" --target roadside_save_fuzz
      # The fuzzer adds what it finds to its corpus: work on a copy, never on the seeds.
      work="$(mktemp -d)"
      trap 'rm -rf "$work"' EXIT
      rm -rf "$fuzz_dir/crashes"
      mkdir -p "$work/corpus" "$fuzz_dir/crashes"
      cp tests/fuzz/corpus/* "$work/corpus/"
      if ! "$fuzz_dir/roadside_save_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=16384 \
          -dict=tests/fuzz/save.dict -artifact_prefix="$fuzz_dir/crashes/" -print_final_stats=1 \
          "$work/corpus" 2>"$work/log.txt"; then
        tail -n 60 "$work/log.txt"
        for f in "$fuzz_dir"/crashes/*; do
          [ -f "$f" ] || continue
          echo "-- reproducer $f (run: $fuzz_dir/roadside_save_fuzz $f), first bytes:"
          head -c 2048 "$f" | od -A d -c | head -n 40
        done
        exit 1
      fi
      grep -E '^stat::(number_of_executed_units|new_units_added)' "$work/log.txt" || true
      ;;
    *)
      echo "unknown step '$step' (clang, asan or fuzz)" >&2
      exit 2
      ;;
  esac
  echo "== $step: done in $((SECONDS - started)) s"
done
