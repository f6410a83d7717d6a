#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo site if there is none, starts the office program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
JOBS=$(nproc)
SITE="${KORV_SITE:-$PWD/site}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"
if [[ -x build/tools/make-site && ! -e "$SITE/DBPATH.MDB" ]]; then
  build/tools/make-site "$SITE" --size demo
fi
if [[ ! -x build/apps/korvatel/korvatel ]]; then
  echo "Built. The office program is not part of this build yet."
  exit 0
fi
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "No display here. Run it under a virtual display:  xvfb-run -a tools/run.sh"
  exit 1
fi
cd "$SITE/work"
exec "$OLDPWD/build/apps/korvatel/korvatel" "$@"
