#!/usr/bin/env bash
# Builds MURALO and runs every test (unit, app on Qt's offscreen platform, end to end under Xvfb).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-packages.sh

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
