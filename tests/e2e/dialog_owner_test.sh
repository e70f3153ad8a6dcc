#!/usr/bin/env bash
# The built program under a real window manager (openbox): the About box, opened by the
# keyboard from the main window's menu, is a dialog owned by the main window (WM_TRANSIENT_FOR),
# which the window manager stacks above it; the keyboard then reaches the box, whose Enter
# closes it.
set -uo pipefail
. "$(dirname "$0")/e2e_lib.sh"
E2E_WM=""
cleanup() { [ -n "$E2E_WM" ] && kill "$E2E_WM" 2>/dev/null; e2e_cleanup; }
trap cleanup EXIT
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 0; }
command -v openbox >/dev/null || { echo "SKIP: openbox is not installed"; exit 0; }

e2e_start_x
e2e_make_windows_dir
# Openbox ends without a theme; it runs on its built-in settings, none of the machine's.
e2e_machine_data themes
openbox >/dev/null 2>&1 &
E2E_WM=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep 'window id' >/dev/null; }
e2e_until wm_running || e2e_fail "openbox did not start"
e2e_solid_bmp "$E2E_ROOT/pics/SEA.BMP" 60 30 20 90 200
printf '[Environment]\r\nDataPath=C:%s\\pics\r\nImageValue= 0\r\n' "${E2E_ROOT//\//\\}" > "$MURALO_WINDIR/MURALO.INI"

# The window manager keeps the About box above the main window.
about_above_main() {
  local w i=0 main_at=-1 about_at=-1
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  for w in $stacking; do
    [ $((w)) -eq $((main)) ] && main_at=$i
    [ $((w)) -eq $((about)) ] && about_at=$i
    i=$((i + 1))
  done
  [ "$about_at" -gt "$main_at" ] && [ "$main_at" -ge 0 ]
}

e2e_start_program
main=$E2E_WID
xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key --clearmodifiers alt+h
e2e_until e2e_menu_open || e2e_fail "Alt+H did not open the help menu"
xdotool key --clearmodifiers a
about=$(e2e_wait_window "ＭＵＲＡＬＯについて") || e2e_fail "the About box did not appear"

owner=$(xprop -id "$about" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
[ -n "$owner" ] || e2e_fail "the About box has no WM_TRANSIENT_FOR"
[ $((owner)) -eq $((main)) ] || e2e_fail "the About box belongs to $owner, not to the main window $main"
xprop -id "$about" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG ||
  e2e_fail "the About box is not a dialog: $(xprop -id "$about" _NET_WM_WINDOW_TYPE)"
e2e_until about_above_main ||
  e2e_fail "the window manager does not keep the About box above the main window: $stacking"

about_active() { [ $(($(xdotool getactivewindow 2>/dev/null || echo 0))) -eq $((about)) ]; }
e2e_until about_active || e2e_fail "the About box never got the keyboard"
xdotool key --clearmodifiers Return
about_shown() { xdotool search --onlyvisible --name "ＭＵＲＡＬＯについて" >/dev/null 2>&1; }
e2e_until eval '! about_shown' || e2e_fail "Enter did not close the About box"
kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the program ended"
echo "PASS"
