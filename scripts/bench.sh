#!/usr/bin/env bash
# Builds the benchmark targets (bench_<module>_<what>) with Release flags in build-bench/ and runs
# each, or only those whose name contains the filter: scripts/bench.sh [name-filter].
# Benchmarks that draw run under Xvfb. Each prints its own summary lines; those compared with an
# outside tool time it in the same run and print the ratio. BENCH_JOBS sets the build's -j (3).
set -euo pipefail
cd "$(dirname "$0")/.."
filter="${1:-}"
build=build-bench

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Every executable named bench_*, found in the build files so a new benchmark needs no entry here.
mapfile -t names < <(ninja -C "$build" -t targets all |
                     sed -n 's|^bin/\(bench_[A-Za-z0-9_]*\): CXX_EXECUTABLE_LINKER.*|\1|p' | sort -u |
                     grep -F -- "$filter" || true)
if [ ${#names[@]} -eq 0 ]; then
  echo "bench.sh: no benchmark matches '$filter'" >&2
  exit 1
fi
echo "building: ${names[*]}"
cmake --build "$build" -j "${BENCH_JOBS:-3}" --target "${names[@]}" >/dev/null

failed=()
for name in "${names[@]}"; do
  echo
  echo "== $name"
  runner=()
  case "$name" in
    bench_graphicsdevicegl_* | bench_globe_frame* | bench_globe_analysis | bench_globe_edit | bench_globe_modelfile | bench_models_pagelod | bench_viewer_frame | bench_viewer_widget | bench_viewer_elevation_points | bench_viewer_contours)
      runner=(bash scripts/xvfb-test) ;;
    bench_viewer_balloon | bench_viewer_profile) runner=(bash scripts/xvfb-test --web) ;;
    bench_viewer_startup)
      runner=(env -u QT_QPA_PLATFORM LIBGL_ALWAYS_SOFTWARE=1 QTWEBENGINE_DISABLE_SANDBOX=1
              xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp") ;;
  esac
  start=$(date +%s.%N)
  if ! "${runner[@]}" "$build/bin/$name"; then
    failed+=("$name")
  fi
  awk -v n="$name" -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "-- %s: %.1f s\n", n, e - s }'
done

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "bench.sh: ${#names[@]} benchmarks ran"
