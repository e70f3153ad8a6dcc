#!/usr/bin/env bash
# Builds MURALO in Release and starts it. Without a display it runs on a virtual X server,
# saves a screenshot of the gallery and ends.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-packages.sh

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release -j "$(nproc)"
export MURALO_SAMPLES=${MURALO_SAMPLES:-$PWD/build-release/samples}

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build-release/muralo
fi
exec ./scripts/headless-screenshot.sh ./build-release/muralo muralo-screenshot.png
