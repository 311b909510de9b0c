#!/usr/bin/env bash
# Configures and builds the tree. --asan / --tsan build a sanitizer tree in its own folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
extra=()
case "${1:-}" in
  --asan) build=build-asan; extra+=(-DORV_ASAN=ON) ;;
  --tsan) build=build-tsan; extra+=(-DORV_TSAN=ON) ;;
esac
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}"
fi
cmake --build "$build" -j"$(nproc)"
