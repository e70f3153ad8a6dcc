#!/usr/bin/env bash
# Builds MURALO and runs every test (unit, app on Qt's offscreen platform, end to end under Xvfb).
# Then runs the unit and app tests again in one process each in a shuffled order, in a
# sanitizer build (build-asan/), and the app tests under ThreadSanitizer (build-tsan/).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-packages.sh
./scripts/check-format.sh

jobs=${MURALO_JOBS:-$(nproc)}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

# The unit and app tests once more, each binary in one process in a shuffled order, so that a
# test that leans on what another left behind fails here. MURALO_TEST_SEED replays an order.
seed=${MURALO_TEST_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}
echo "Shuffled single-process runs, seed $seed (replay: MURALO_TEST_SEED=$seed ./test.sh)"
(cd build/tests && ./unit_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1)
(cd build/tests && QT_QPA_PLATFORM=offscreen ./app_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1)

# The unit and app tests once more under AddressSanitizer and UndefinedBehaviorSanitizer. The
# font library under Qt keeps a few allocations until the process ends; tests/lsan.supp names
# them, so that every other leak still fails.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DMURALO_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs" --target unit_tests app_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
  ctest --test-dir build-asan -L 'unit|app' --output-on-failure -j "$jobs" --timeout 600

# The app tests once more under ThreadSanitizer: the page's thumbnails are computed by worker
# threads, and every page of the app tests runs through them. tests/tsan.supp keeps out the
# reports from within Qt, which is not built with the sanitizer.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DMURALO_SANITIZE=thread >/dev/null
cmake --build build-tsan -j "$jobs" --target app_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir build-tsan -L app --output-on-failure -j "$jobs" --timeout 600
