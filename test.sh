#!/usr/bin/env bash
# Builds MURALO and runs every test (unit, app on Qt's offscreen platform, end to end under Xvfb).
# Then runs the unit and app tests again in one process each in a shuffled order, in a
# sanitizer build (build-asan/), and the app tests under ThreadSanitizer (build-tsan/).
# Every stage runs whatever an earlier one found, except those that need what failed to build;
# the end lists each stage that failed, and the exit status is non-zero when any did.
set -uo pipefail
cd "$(dirname "$0")"
./scripts/install-packages.sh || exit 1

jobs=${MURALO_JOBS:-$(nproc)}
failed=()

# stage NAME COMMAND...: runs the command, saying what it was and whether it passed.
stage() {
  local name=$1
  shift
  echo "=== $name"
  if "$@"; then
    return 0
  fi
  echo "=== FAILED: $name"
  failed+=("$name")
  return 1
}

# The tests never see the session they were started from: every desktop program and bus they
# need, they start for themselves.
isolated() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u SWAYSOCK -u XDG_CURRENT_DESKTOP -u XDG_SESSION_TYPE \
    -u XDG_SESSION_DESKTOP -u DESKTOP_SESSION -u SESSION_MANAGER -u DBUS_SESSION_BUS_ADDRESS \
    -u XDG_CONFIG_DIRS -u XDG_DATA_DIRS -u GSETTINGS_BACKEND -u GSETTINGS_SCHEMA_DIR \
    -u MURALO_DESKTOP "$@"
}

build() {
  local directory=$1 type=$2 sanitizer=$3
  shift 3
  # Warnings are errors here, so that a new one stops a change before it lands.
  cmake -S . -B "$directory" -DCMAKE_BUILD_TYPE="$type" -DBUILD_TESTING=ON \
    -DMURALO_SANITIZE="$sanitizer" -DMURALO_WERROR=ON >/dev/null && cmake --build "$directory" -j "$jobs" "$@"
}

# The unit and app tests once more, each binary in one process in a shuffled order, so that a
# test that leans on what another left behind fails here. MURALO_TEST_SEED replays an order.
shuffled() {
  (cd build/tests && isolated "$@" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1)
}

stage "formatting" ./scripts/check-format.sh

if stage "release build" build build Release OFF; then
  stage "all tests (ctest)" isolated ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
  seed=${MURALO_TEST_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}
  echo "Shuffled single-process runs, seed $seed (replay: MURALO_TEST_SEED=$seed ./test.sh)"
  stage "unit tests shuffled in one process" shuffled ./unit_tests
  stage "app tests shuffled in one process" shuffled env QT_QPA_PLATFORM=offscreen ./app_tests
fi

# The unit and app tests once more under AddressSanitizer and UndefinedBehaviorSanitizer. The
# font library under Qt keeps a few allocations until the process ends; tests/lsan.supp names
# them, so that every other leak still fails.
if stage "sanitizer build" build build-asan RelWithDebInfo ON --target unit_tests app_tests; then
  stage "unit and app tests under ASan and UBSan" isolated ASAN_OPTIONS=detect_leaks=1 \
    UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
    ctest --test-dir build-asan -L 'unit|app' --output-on-failure -j "$jobs" --timeout 600
fi

# The app tests once more under ThreadSanitizer: the page's thumbnails are computed by worker
# threads, and every page of the app tests runs through them. tests/tsan.supp keeps out the
# reports from within Qt, which is not built with the sanitizer.
if stage "ThreadSanitizer build" build build-tsan RelWithDebInfo thread --target app_tests; then
  stage "app tests under ThreadSanitizer" isolated \
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
    ctest --test-dir build-tsan -L app --output-on-failure -j "$jobs" --timeout 600
fi

if [ "${#failed[@]}" -gt 0 ]; then
  echo "=== ${#failed[@]} stage(s) failed:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "=== every stage passed"
