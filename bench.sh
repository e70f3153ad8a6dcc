#!/usr/bin/env bash
# Builds MURALO and its benchmark in Release, measures every figure on this machine and
# prints the tables (the README's "Performance" section holds the goals, docs/performance.md
# what each row measures). A full run takes about 20 minutes on a 15-core machine. Arguments go
# to the benchmark: --rounds N (repetitions, 15 by default), --keep (keep the pictures it
# writes), --sets I,J,... (only the page and peer rows of those sets, counted from 0 as the
# tables list them), --formats-only (only the JPEG and PNG page, peer and memory rows),
# --first-page-only (only the 1920x1080 page on all cores and on two, and the press on the
# trough to painted), --start-only (the list, order and start rows), --memory-only (only the
# memory rows, every set; with --formats-only the JPEG and PNG sets), --memory-workers N (with
# --memory-only: the page computed by N workers, 1 to 24, whatever the cores), --wallpaper-only
# (only choosing a 6000x4000 JPEG and PNG and a 4000x3000 bitmap, filled and centred on a
# 1920x1080 X screen, beside their decoders and feh, pictures near the pixel limit, and the
# memory of each choice), --slideshow-only (only the slide show over 24 such JPEGs at 1 s: its
# ticks and its memory).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-packages.sh
./scripts/install-packages.sh bench/debian-packages.txt

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMURALO_BENCH=ON >&2
cmake --build build-bench -j "$(nproc)" --target muralo muralo_bench >&2
exec ./build-bench/bench/muralo_bench "$@"
