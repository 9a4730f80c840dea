#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang into build-fuzz/ and runs each in turn,
# starting from the seeds in fuzz/corpus/. Fails on the first target that finds something.
#   scripts/fuzz.sh                    20 s per target (what the tests run)
#   scripts/fuzz.sh --time 3600        an hour per target
#   scripts/fuzz.sh --runs 100000000   10^8 executions per target
#   scripts/fuzz.sh --fast ...         without the address sanitizer (about twice the executions a
#                                      second, in build-fuzz-fast/), then every input kept is run
#                                      again through the build with it
#   scripts/fuzz.sh --max-len 1024 ... inputs of at most that many bytes (libFuzzer's default is
#                                      4096; a long stream decodes byte by byte and runs slower)
#   scripts/fuzz.sh ... TARGET...      only these (converter_exchange serial_exchange hex_codec sim_stream)
# Inputs that reach new code are kept in build-fuzz/corpus/TARGET; a failing input is written
# to build-fuzz/findings/ and can be replayed with build-fuzz/fuzz/TARGET_fuzz FILE.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
limit=(-max_total_time=20)
extra=()
targets=()
fast=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --time) limit=(-max_total_time="$2"); shift 2 ;;
    --runs) limit=(-runs="$2"); shift 2 ;;
    --fast) fast=1; shift ;;
    --max-len) extra=(-max_len="$2"); shift 2 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[[ ${#targets[@]} -gt 0 ]] || targets=(converter_exchange serial_exchange hex_codec sim_stream)

build="$root/build-fuzz"
configure() { # folder, sanitizers
  cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DBUSADDR_FUZZ=ON -DBUSADDR_FUZZ_SANITIZERS="$2" >/dev/null
  cmake --build "$1" --target fuzzers
}
configure "$build" address,undefined
runner="$build"
if [[ $fast -eq 1 ]]; then
  runner="$root/build-fuzz-fast"
  configure "$runner" undefined
fi

mkdir -p "$build/findings"
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  log="$build/findings/$t.log"
  start=$(date +%s)
  if ! "$runner/fuzz/${t}_fuzz" "${limit[@]}" "${extra[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$t-" "$build/corpus/$t" "$root/fuzz/corpus/$t" >"$log" 2>&1; then
    grep -E 'broken:|ERROR|SUMMARY' "$log" >&2 || tail -20 "$log" >&2
    echo "fuzz $t: FOUND something after $(( $(date +%s) - start )) s; see $log" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz $t: ${runs:-?} executions in $(( $(date +%s) - start )) s, nothing found"
  if [[ $fast -eq 1 ]]; then
    kept=$(find "$build/corpus/$t" -type f | wc -l)
    if ! "$build/fuzz/${t}_fuzz" -runs=0 -timeout=10 -artifact_prefix="$build/findings/$t-asan-" \
        "$build/corpus/$t" "$root/fuzz/corpus/$t" >"$log.asan" 2>&1; then
      grep -E 'broken:|ERROR|SUMMARY' "$log.asan" >&2 || tail -20 "$log.asan" >&2
      echo "fuzz $t: the address sanitizer FOUND something in the kept inputs; see $log.asan" >&2
      exit 1
    fi
    echo "fuzz $t: the $kept inputs kept run again with the address sanitizer, nothing found"
  fi
done
