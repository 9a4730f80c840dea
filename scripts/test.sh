#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite, then proves it
# robust: the fault matrix (table in build/fault-matrix.md), a short chaos soak, the whole
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), and every
# fuzz target for 20 s (build-fuzz/). Stops after the first part that fails or finds something.
# The last line counts what ran: "N passed, N failed", then each part; the exit status is
# non-zero when anything failed.
#   --quick   only the suite, the matrix and the soak, in build/ (no sanitizers, no fuzzing)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
quick=0
[[ "${1:-}" == "--quick" ]] && quick=1

planned=("suite" "fault matrix" "soak")
[[ $quick -eq 0 ]] && planned+=("sanitizer suite" "fuzz targets")
parts=()
declare -A part_passed=() part_failed=() part_note=()
log=$(mktemp)

# Adds to a part's counts; a part run in steps (the sanitizer suite) adds up.
count() { # part, passed, failed
  if [[ -z "${part_passed[$1]+set}" ]]; then
    parts+=("$1")
    part_passed[$1]=0
    part_failed[$1]=0
  fi
  part_passed[$1]=$((part_passed[$1] + $2))
  part_failed[$1]=$((part_failed[$1] + $3))
}

summary() {
  local status=$? passed=0 failed=0 line="" p
  rm -f "$log"
  # A step that ended the script without a count of its own (installing, configuring) fails it too.
  if [[ $status -ne 0 ]]; then
    for p in "${parts[@]}"; do failed=$((failed + part_failed[$p])); done
    if [[ $failed -eq 0 ]]; then
      count "script" 0 1
      part_note[script]="stopped with exit status $status"
    fi
    failed=0
  fi
  for p in "${parts[@]}"; do
    passed=$((passed + part_passed[$p]))
    failed=$((failed + part_failed[$p]))
    line+="${line:+, }$p ${part_passed[$p]}/$((part_passed[$p] + part_failed[$p]))${part_note[$p]:+ (${part_note[$p]})}"
  done
  local skipped=""
  for p in "${planned[@]}"; do
    [[ -n "${part_passed[$p]+set}" ]] || skipped+="${skipped:+, }$p"
  done
  [[ -n "$skipped" ]] && line+="; not run: $skipped"
  [[ $quick -eq 1 ]] && line+="; --quick: no sanitizer suite, no fuzz targets"
  echo "$passed passed, $failed failed: $line"
  [[ $failed -eq 0 ]] || status=1
  exit "$status"
}
trap summary EXIT

"$root/scripts/install-deps.sh"

# Runs ctest with its output shown and counts its tests under a part's name.
ctest_part() { # part, ctest arguments...
  local part="$1" status=0 failed=0 total=0
  shift
  ctest --no-tests=error "$@" 2>&1 | tee "$log" || status=$?
  if [[ "$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)" =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=${BASH_REMATCH[1]}
    total=${BASH_REMATCH[2]}
  fi
  # ctest failed without naming a failed test (no tests found, an error of its own).
  if [[ $status -ne 0 && $failed -eq 0 ]]; then
    failed=1
    total=$((total + 1))
  fi
  count "$part" $((total - failed)) "$failed"
  return "$status"
}

build() { # part, folder, configure arguments...
  local part="$1" dir="$2"
  shift 2
  if ! cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null || ! cmake --build "$dir"; then
    count "$part" 0 1
    part_note[$part]="${dir#"$root/"}/ did not build"
    exit 1
  fi
}

# The suite in one build folder; the matrix's pairs mostly wait out time-outs, so side by side.
suite() { # build folder, part names of: the suite, the matrix, the soak
  local dir="$1" seed
  ctest_part "$2" --test-dir "$dir" --output-on-failure -LE 'matrix|soak' || exit 1
  rm -rf "$dir/fault-matrix"
  ctest_part "$3" --test-dir "$dir" --output-on-failure -L matrix -j 12 || exit 1
  "$root/scripts/fault-matrix.sh" "$dir/fault-matrix" >"$dir/fault-matrix.md"
  # ctest keeps a passing test's output to itself; the soak's seed and figures belong on screen.
  if ctest_part "$4" --test-dir "$dir" --output-on-failure -L soak; then
    sed -n '/^Output:/,/^<end of output>/p' "$dir/Testing/Temporary/LastTest.log" | sed '1,2d;$d'
  fi
  seed=$(sed -n 's/^soak: seed \([0-9]*\).*/\1/p' "$dir/Testing/Temporary/LastTest.log" | tail -n 1)
  if [[ -n "$seed" ]]; then
    [[ "$4" == soak ]] && seed="seed $seed" || seed="soak seed $seed"
    part_note[$4]+="${part_note[$4]:+, }$seed"
  fi
  [[ ${part_failed[$4]} -eq 0 ]] || exit 1
}

build "suite" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
suite "$root/build" "suite" "fault matrix" "soak"
[[ $quick -eq 1 ]] && exit 0

echo "== the suite again with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
san="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
build "sanitizer suite" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$san" -DCMAKE_EXE_LINKER_FLAGS="$san"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
suite "$root/build-asan" "sanitizer suite" "sanitizer suite" "sanitizer suite"

echo "== fuzz targets, 20 s each (build-fuzz/)"
status=0
"$root/scripts/fuzz.sh" --time 20 2>&1 | tee "$log" || status=$?
found=$(grep -c 'FOUND something' "$log" || true)
# fuzz.sh failing without a finding could not build its targets.
[[ $status -ne 0 && $found -eq 0 ]] && found=1
count "fuzz targets" "$(grep -c '^fuzz .*nothing found$' "$log" || true)" "$found"
[[ $status -eq 0 ]] || exit 1
