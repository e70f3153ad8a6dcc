#!/usr/bin/env bash
# Every window of the program reaches the screen's own pixels: for the main window, a menu
# pop-up, a message box, the About box, the settings dialog and the directory dialog, each
# opened in turn on top, the root window's pixels under it (xwd -root, as screenshot tools read
# the screen across windows) are the window's own (xwd -id), at scales 1 and 2, on Xvfb and on
# a real Xorg (its dummy driver) without a compositor.
set -uo pipefail
. "$(dirname "$0")/e2e_lib.sh"
E2E_XORG=""
cleanup() { [ -n "$E2E_XORG" ] && kill "$E2E_XORG" 2>/dev/null; e2e_cleanup; }
trap cleanup EXIT
e2e_need_tools Xvfb xdotool xwd xwininfo convert compare

# Starts Xorg with the dummy driver on a free display and exports DISPLAY.
start_xorg() {
  local out n _ conf_dir
  out=$(mktemp)
  conf_dir=$(mktemp -d)
  Xorg -config "$(dirname "$0")/xorg-dummy.conf" -configdir "$conf_dir" -displayfd 3 \
    -nolisten tcp -noreset -novtswitch -sharevts -logfile "$E2E_ROOT/xorg.log" \
    3>"$out" >/dev/null 2>&1 &
  E2E_XORG=$!
  e2e_until e2e_said_or_gone "$out" "$E2E_XORG"
  n=$(head -n 1 "$out")
  rm -rf "$out" "$conf_dir"
  [ -n "$n" ] || e2e_fail "Xorg with the dummy driver did not start: $(tail -n 5 "$E2E_ROOT/xorg.log")"
  export DISPLAY=":$n"
}

# The top-most viewable window of the screen other than Qt's helper windows.
top_window() {
  local id
  for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    xwininfo -id "$id" | grep -q 'IsViewable' || continue
    xwininfo -id "$id" | grep -qE 'Width: [1-9]$' && continue
    echo "$id"
    return 0
  done
  return 1
}

# Compares the top window's pixels with the root's under it: differ (how many are not the same)
# and geometry; succeeds once they are the same and the window is drawn (not black).
top_matches() {
  local id
  id=$(top_window) || { differ="no window on screen"; return 1; }
  geometry=$(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width/{w=$2} /Height/{h=$2} END{print w "x" h "+" x "+" y}')
  xwd -id "$id" -silent | convert xwd:- "$E2E_ROOT/window.png"
  xwd -root -silent | convert xwd:- -crop "$geometry" +repage "$E2E_ROOT/root.png"
  differ=$(compare -metric AE "$E2E_ROOT/window.png" "$E2E_ROOT/root.png" null: 2>&1)
  [ "$differ" = 0 ] && [ "$(convert "$E2E_ROOT/window.png" -format '%[fx:maxima]' info:)" != 0 ]
}

# The root's pixels under the top window equal the window's own, once it is drawn; $1 names the
# window.
check_top() {
  local differ="" geometry=""
  e2e_until top_matches ||
    e2e_fail "$SERVER, scale $QT_SCALE_FACTOR, $1: $differ of the root's pixels under it are not the window's, or it is black"
  echo "ok: $SERVER, scale $QT_SCALE_FACTOR, $1 ($geometry)"
}

# Runs the program and opens each window in turn, on the current server and scale.
run_windows() {
  printf '[Environment]\r\nDataPath=C:%s\\empty\r\nImageValue= 2\r\n' "${E2E_ROOT//\//\\}" > "$MURALO_WINDIR/MURALO.INI"
  e2e_start_program
  main=$wid
  check_top "the message box of an empty directory"
  xdotool key --clearmodifiers Return
  check_top "the main window"
  # Without a window manager nobody gives the keyboard back to the main window.
  in_main() { xdotool windowfocus --sync "$main"; xdotool key --clearmodifiers "$@"; }
  in_main alt+k
  check_top "the menu pop-up"
  xdotool key --clearmodifiers Escape Escape
  in_main alt+h; e2e_until e2e_menu_open; xdotool key --clearmodifiers a
  check_top "the About box"
  xdotool key --clearmodifiers Return
  in_main alt+o; e2e_until e2e_menu_open; xdotool key --clearmodifiers e
  check_top "the settings dialog"
  xdotool key --clearmodifiers Escape
  in_main alt+k; e2e_until e2e_menu_open; xdotool key --clearmodifiers b
  check_top "the directory dialog"
  xdotool key --clearmodifiers Escape
  kill "$E2E_APP"; wait "$E2E_APP" 2>/dev/null; E2E_APP=""
}

e2e_make_windows_dir
mkdir -p "$E2E_ROOT/empty"
for SERVER in Xvfb Xorg; do
  if [ "$SERVER" = Xvfb ]; then
    e2e_start_x
  else
    command -v Xorg >/dev/null && [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
      { echo "SKIP (Xorg part): Xorg or its dummy driver is not installed"; break; }
    start_xorg
  fi
  for QT_SCALE_FACTOR in 1 2; do
    export QT_SCALE_FACTOR
    run_windows
  done
  if [ "$SERVER" = Xvfb ]; then kill "$E2E_XVFB"; E2E_XVFB=""; fi
done
echo "PASS"
