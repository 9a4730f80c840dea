#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite, then proves it
# robust: the fault matrix (table in build/fault-matrix.md), a short chaos soak, the whole
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), and every
# fuzz target for 20 s (build-fuzz/). Stops at the first failure or sanitizer report.
#   --quick   only the suite, the matrix and the soak, in build/ (no sanitizers, no fuzzing)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
quick=0
[[ "${1:-}" == "--quick" ]] && quick=1
"$root/scripts/install-deps.sh"

# The suite in one build folder; the matrix's pairs mostly wait out time-outs, so side by side.
suite() {
  local build="$1"
  ctest --test-dir "$build" --output-on-failure -LE matrix
  rm -rf "$build/fault-matrix"
  ctest --test-dir "$build" --output-on-failure -L matrix -j 12
  "$root/scripts/fault-matrix.sh" "$build/fault-matrix" >"$build/fault-matrix.md"
}

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build"
suite "$root/build"
[[ $quick -eq 1 ]] && exit 0

echo "== the suite again with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
san="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$san" -DCMAKE_EXE_LINKER_FLAGS="$san" >/dev/null
cmake --build "$root/build-asan"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
suite "$root/build-asan"

echo "== fuzz targets, 20 s each (build-fuzz/)"
"$root/scripts/fuzz.sh" --time 20
