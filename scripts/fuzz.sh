#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang's libFuzzer, AddressSanitizer and UBSan in
# build-fuzz, runs each for [seconds] (default 60), several side by side, and prints one line per
# target: executions and what it found. Crashes, leaks, time-outs and out-of-memory inputs are
# saved in tests/fuzz/corpus/fuzz_<name>/ (commit them once the reader is fixed); inputs that only
# add coverage stay in build-fuzz/fuzz-run/. Exits non-zero when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
# Names after the seconds (fuzz_<name>) build and run only those targets.
[ $# -gt 0 ] && shift
root=$PWD
build=build-fuzz
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_FUZZ=ON
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  cmake --build "$build" -j3 --target fuzz_all
  for src in tests/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
else
  cmake --build "$build" -j3 --target "${targets[@]}"
fi
jobs=$(( $(nproc) / 2 ))
[ "$jobs" -ge 1 ] || jobs=1

run_one() {
  local target=$1 run="$root/$build/fuzz-run/$1"
  local found="$root/tests/fuzz/corpus/$1"
  mkdir -p "$run/corpus" "$run/appdata" "$run/tmp"
  # The fuzzer writes coverage inputs to the first folder and reads the seeds from the second.
  # System libraries have no frame pointers: only the slow unwinder gives leak suppressions whole stacks.
  ( cd "$run" && APPDATA="$run/appdata" TMPDIR="$run/tmp" \
      LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0" \
      ASAN_OPTIONS="fast_unwind_on_malloc=0" \
      UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
      "$root/$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$found/" "$run/corpus" "$found" > "$run/log" 2>&1 ) || true
  rm -rf "$run/appdata" "$run/tmp"
  local runs finding
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$run/log" | grep -o '[0-9]*$' | tail -1)
  [ -n "$runs" ] || runs=$(grep -o '^#[0-9]*' "$run/log" | tr -d '#' | tail -1)
  finding=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$run/log" | tail -1)
  if [ -n "$finding" ]; then
    printf '%-26s %10s runs  %s: %s (log: %s)\n' "$target" "${runs:-?}" \
      "$(basename "$finding" | cut -d- -f1)" "${finding#"$root"/}" "${run#"$root"/}/log" > "$run/summary"
  else
    printf '%-26s %10s runs  clean\n' "$target" "${runs:-?}" > "$run/summary"
  fi
}
export -f run_one
export root build seconds

echo "fuzz: ${#targets[@]} targets, ${seconds} s each, $jobs at a time"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}

status=0
for target in "${targets[@]}"; do
  cat "$build/fuzz-run/$target/summary"
  grep -q ' clean$' "$build/fuzz-run/$target/summary" || status=1
done
exit $status
