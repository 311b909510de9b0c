#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. --asan / --tsan use a sanitizer tree.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
case "${1:-}" in
  --asan) build=build-asan ;;
  --tsan) build=build-tsan
          export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp ${TSAN_OPTIONS:-}" ;;
esac
bash scripts/setup.sh
bash scripts/build.sh "$@"
set +e
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
exit $?
