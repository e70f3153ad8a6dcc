#!/usr/bin/env bash
# Builds MURALO and its benchmark in Release, measures every figure on this machine and
# prints one table (the README's "Performance" section shows one). Arguments go to the
# benchmark: --rounds N (repetitions, 11 by default), --keep (keep the pictures it writes),
# --formats-only (only the JPEG and PNG page and memory rows), --first-page-only (only the
# 1920x1080 page on all cores and on two cores, and the press on the trough to painted),
# --memory-only (only the memory rows, every set; with --formats-only the JPEG and PNG sets),
# --memory-workers N (with --memory-only: the page computed by N workers, 1 to 24, whatever
# the cores).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-packages.sh
./scripts/install-packages.sh bench/debian-packages.txt

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMURALO_BENCH=ON >&2
cmake --build build-bench -j "$(nproc)" --target muralo muralo_bench >&2
exec ./build-bench/bench/muralo_bench "$@"
