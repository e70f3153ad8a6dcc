#!/usr/bin/env bash
# The program as a screen reader sees it: an AT-SPI bus of the test's own (on a session bus of
# its own), the program under Xvfb with Qt's bridge on, and accessibility_walk.py checking the
# roles, names and states of the main window, its menus, every dialog and a message box, and
# that a move of the focus and of a scroll bar's value are announced on the bus. Three
# runs in a row, each opening every window, so that no null child slips through by chance.
set -uo pipefail
. "$(dirname "$0")/e2e_lib.sh"
trap e2e_cleanup EXIT
e2e_need_tools Xvfb xdotool dbus-run-session
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || e2e_skip "at-spi2-core is not installed"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || e2e_skip "python3-pyatspi is not installed"

e2e_start_x
e2e_make_windows_dir
mkdir -p "$E2E_ROOT/empty"
for n in 1 2 3; do e2e_solid_bmp "$E2E_ROOT/pics/P$n.BMP" 40 30 $((n * 60)) 90 200; done
# The run below waits as the other tests do, for the first paint and for the message box.
export -f e2e_until e2e_menu_open
export E2E_ROOT
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 MURALO_DESKTOP=x11 WALK="$(dirname "$0")/accessibility_walk.py"
export PICS="C:${E2E_ROOT//\//\\}\\pics" EMPTY="C:${E2E_ROOT//\//\\}\\empty"

# One run: the bus, the program on three pictures and the walk of every window, then the
# program on an empty directory and the walk of its message box.
one_run() {
  dbus-run-session -- bash -c '
    "'"$launcher"'" --launch-immediately >/dev/null 2>&1 &
    launcher=$!
    printf "[Environment]\r\nDataPath=%s\r\nImageValue= 2\r\n" "$PICS" > "$MURALO_WINDIR/MURALO.INI"
    MURALO_BENCH_MARK_FIRST_PAINT=1 "$MURALO_BIN" >"$E2E_ROOT/app.out" & app=$!
    e2e_until grep -q "^muralo-first-paint" "$E2E_ROOT/app.out"
    /usr/bin/python3 "$WALK" main; status=$?
    kill $app; wait $app 2>/dev/null
    printf "[Environment]\r\nDataPath=%s\r\n" "$EMPTY" > "$MURALO_WINDIR/MURALO.INI"
    "$MURALO_BIN" & app=$!
    e2e_until e2e_menu_open
    /usr/bin/python3 "$WALK" message || status=1
    kill $app; wait $app 2>/dev/null
    kill $launcher
    exit $status'
}
for run in 1 2 3; do
  one_run >"$E2E_ROOT/walk.log" 2>&1
  status=$?
  grep -v "dbus-daemon\|SpiRegistry\|QStandardPaths\|AtSpiAdaptor" "$E2E_ROOT/walk.log"
  [ "$status" -eq 0 ] || e2e_fail "run $run: the accessible tree is not as a screen reader needs it"
  echo "run $run: ok"
done
echo "PASS"
