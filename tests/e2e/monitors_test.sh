#!/usr/bin/env bash
# Two monitors on a real X server (one screen split by RandR 1.5, as xrandr --setmonitor does):
# each placed picture on each monitor, the thumbnails' pop-up menu giving one monitor its own
# picture (right click, the context-menu key), the record of each in WIN.INI on leaving, and
# muralo-restore putting both back, skipping a monitor that is gone and giving a new one
# Wallpaper.
set -uo pipefail
. "$(dirname "$0")/e2e_lib.sh"
trap e2e_cleanup EXIT
e2e_need_tools Xvfb xrandr xsetroot xdotool xwd convert
e2e_find_restore

e2e_start_x
xrandr --setmonitor LEFT 512/135x768/203+0+0 screen >/dev/null || e2e_fail "xrandr --setmonitor LEFT"
xrandr --setmonitor RIGHT 512/135x768/203+512+0 none >/dev/null || e2e_fail "xrandr --setmonitor RIGHT"
# A session client, so that the server keeps its state while the programs come and go.
xprop -root -spy >/dev/null 2>&1 &
session_client=$!
trap 'kill "$session_client" 2>/dev/null; e2e_cleanup' EXIT
e2e_make_windows_dir
# A panorama and a portrait, both of another shape than the 512 x 768 monitors.
e2e_solid_bmp "$E2E_ROOT/pics/SEA.BMP" 600 200 20 90 200
e2e_solid_bmp "$E2E_ROOT/pics/SUN.BMP" 200 400 250 200 0
pics_dos="C:${E2E_ROOT//\//\\}\\pics"
printf '[Environment]\r\nDataPath=%s\r\nImageValue= 0\r\nProfileChange= 1\r\n[WindowPosition]\r\nMainLeft= 0\r\nMainTop= 0\r\n' \
  "$pics_dos" > "$MURALO_WINDIR/MURALO.INI"
win_ini="$MURALO_WINDIR/WIN.INI"
# Fitted: SEA is 512 x 171 from y = 298 on each monitor, SUN 384 x 768 from x = 64.
printf "; the user's own file\n[colors]\nBackground=10 20 30\n[Desktop]\nWallpaperStyle=6\n" > "$win_ini"
SEA="20,90,200"
SUN="250,200,0"
DESKTOP="10,20,30"

# Both monitors at once: left at x = 256 (or 40 where only SEA reaches), right at 768, both at
# y = 700, where the window is not.
# The desktop is redrawn after each choice: each waits until the screen shows what it wants.
monitors_show() { [ "$(e2e_screen_pixel 256 700)" = "$1" ] && [ "$(e2e_screen_pixel 768 700)" = "$2" ]; }
expect_monitors() {
  e2e_until monitors_show "$1" "$2" \
    || e2e_fail "$3: left $(e2e_screen_pixel 256 700), right $(e2e_screen_pixel 768 700)"
}
fitted_shows() {  # where a fitted picture ends: above SEA, beside SUN, the colour shows
  local x=$1 picture=$2
  case "$picture" in
    SEA) [ "$(e2e_screen_pixel "$x" 384)" = "$SEA" ] && [ "$(e2e_screen_pixel "$x" 250)" = "$DESKTOP" ] ;;
    SUN) [ "$(e2e_screen_pixel "$x" 384)" = "$SUN" ] && [ "$(e2e_screen_pixel $((x - 200)) 700)" = "$DESKTOP" ] ;;
  esac
}
expect_fitted() {
  e2e_until fitted_shows "$2" "$3" || e2e_fail "$1 is not $3 fitted on the desktop colour"
}

e2e_start_program
# Layout 0: thumbnails at 60 and 185 across, 80 down; option buttons at 20 and 140, 123 down.
xdotool mousemove --window "$wid" 60 80 click 1
expect_fitted "the left monitor" 256 SEA
expect_fitted "the right monitor" 768 SEA

# The option button of SUN: every monitor, and the focus on that button.
xdotool mousemove --window "$wid" 140 123 click 1
expect_fitted "the left monitor" 256 SUN
expect_fitted "the right monitor" 768 SUN

# A right click on SEA's thumbnail, its third item: the right monitor alone.
xdotool mousemove --window "$wid" 60 80 click 3
e2e_until e2e_menu_open || e2e_fail "no menu of the thumbnail"
xdotool key Down Down Down Return
e2e_until e2e_menu_closed || e2e_fail "the menu stayed open"
expect_fitted "the left monitor" 256 SUN
expect_fitted "the right monitor" 768 SEA

# The context-menu key on SUN's option button, which has the focus: its third item gives the
# right monitor SUN back, its second the left monitor SUN again.
xdotool key Menu
e2e_until e2e_menu_open || e2e_fail "the context-menu key opened no menu"
xdotool key Down Down Down Return
e2e_until e2e_menu_closed || e2e_fail "the menu stayed open"
expect_monitors "$SUN" "$SUN" "after the context-menu key"
# A right click that comes while the program still finishes the menu's choice is taken by Qt's
# bookkeeping of the menu that just closed, and nothing shows that moment's end; so the click
# goes again until a menu opens. A repeated click lands on the corner of a menu that opened
# late, where it chooses nothing.
right_click_opens_menu() {
  xdotool mousemove --window "$wid" 60 80 click 3
  local end=$((SECONDS + 2))
  until e2e_menu_open; do [ "$SECONDS" -lt "$end" ] || return 1; sleep 0.05; done
}
e2e_until right_click_opens_menu || e2e_fail "no menu of the thumbnail"
xdotool key Down Down Down Return
e2e_until e2e_menu_closed || e2e_fail "the menu stayed open"
expect_fitted "the right monitor" 768 SEA

# "終了": WIN.INI records SUN for every monitor and SEA for the right one.
xdotool mousemove --window "$wid" 420 110 click 1
e2e_wait_program_end
grep -qx "Wallpaper=${pics_dos//\\/\\\\}\\\\SUN.BMP" "$win_ini" || e2e_fail "WIN.INI: $(cat "$win_ini")"
grep -qx "Wallpaper.RIGHT=${pics_dos//\\/\\\\}\\\\SEA.BMP" "$win_ini" || e2e_fail "WIN.INI: $(cat "$win_ini")"
grep -q "^Wallpaper.LEFT" "$win_ini" && e2e_fail "WIN.INI records the left monitor: $(cat "$win_ini")"
grep -q "^; the user's own file" "$win_ini" || e2e_fail "WIN.INI lost its comment"

# The next login: the desktop forgot, muralo-restore puts both back.
restore() {
  said=$(env -u XDG_CURRENT_DESKTOP -u SWAYSOCK -u MURALO_DESKTOP "$RESTORE" 2>&1) ||
    e2e_fail "muralo-restore: $said"
}
xsetroot -solid black
restore
expect_fitted "the left monitor after muralo-restore" 256 SUN
expect_fitted "the right monitor after muralo-restore" 768 SEA

# The right monitor gone and a new one in its place: the record of RIGHT is skipped, the new
# one shows Wallpaper.
xrandr --delmonitor RIGHT >/dev/null
xrandr --setmonitor NEW 512/135x768/203+512+0 none >/dev/null
xsetroot -solid black
restore
expect_fitted "the left monitor with a new neighbour" 256 SUN
expect_fitted "the new monitor" 768 SUN
echo "PASS"
