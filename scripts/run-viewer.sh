#!/usr/bin/env bash
# Installs what is missing, builds, and runs the viewer (under Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
program=build/bin/OrvantaViewer
[ -x "$program" ] || program=build/bin/CommonSmoke
if [ -z "${DISPLAY:-}" ] && [ "$program" = build/bin/OrvantaViewer ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$program" "$@"
fi
exec "$program" "$@"
