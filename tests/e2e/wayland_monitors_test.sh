#!/usr/bin/env bash
# Two headless outputs of a real sway (the second made by swaymsg create_output), run as an
# unprivileged user since sway refuses root. muralo-restore first shows the recorded picture on
# both; the program, at the keyboard, then gives the second output a picture of its own through
# the pop-up menu (Shift+F10), the first keeping the one it had from before the program
# started. On leaving, WIN.INI records both, and muralo-restore puts both back.
set -uo pipefail
. "$(dirname "$0")/e2e_lib.sh"

e2e_need_tools sway swaymsg wtype grim setpriv convert
e2e_find_restore
e2e_sway_user

e2e_make_sway_session
e2e_solid_bmp "$home/pics/SEA.BMP" 60 40 20 90 200
e2e_solid_bmp "$home/pics/SUN.BMP" 30 50 250 200 0
printf 'xwayland disable\noutput HEADLESS-1 resolution 640x480 position 0 0\n' >"$E2E_ROOT/config"
pics_dos="C:${home//\//\\}\\pics"
printf '[Environment]\r\nDataPath=%s\r\nImageValue= 0\r\nProfileChange= 1\r\n' "$pics_dos" >"$home/windows/MURALO.INI"
# Stretched, so that each output is its picture's colour from corner to corner.
printf '[colors]\nBackground=10 20 30\n[Desktop]\nWallpaperStyle=2\nWallpaper=%s\\SUN.BMP\n' "$pics_dos" \
  >"$home/windows/WIN.INI"
# What the program made of the drive letters when it wrote the record.
mkdir -p "$home/windows/dosdevices"
ln -s / "$home/windows/dosdevices/c:"
chown -R -h "$owner" "$E2E_ROOT/session"

session=(env -i PATH=/usr/bin:/bin "${E2E_SESSION[@]}" SWAYSOCK="$run/sway.sock"
         MURALO_WINDIR="$home/windows" MURALO_SAMPLES="$E2E_ROOT/no-samples")
e2e_start_sway "$E2E_ROOT/config" "$run" "$E2E_ROOT/sway.log"
in_session=("${as_user[@]}" "${session[@]}" WAYLAND_DISPLAY="$wayland")
"${in_session[@]}" swaymsg create_output >/dev/null || e2e_fail "swaymsg create_output"
"${in_session[@]}" swaymsg output HEADLESS-2 resolution 640x480 position 640 0 >/dev/null \
  || e2e_fail "swaymsg output HEADLESS-2"

SEA="srgb(20,90,200)"
SUN="srgb(250,200,0)"
shot=$run/shot.png
# The colours in the bottom corners of the first and of the second output (the window is
# floated in the middle of one of them).
corners() {
  "${in_session[@]}" grim "$shot" 2>/dev/null || return 1
  convert "$shot" -format '%[pixel:p{5,475}] %[pixel:p{1275,475}]' info:
}
outputs_show() { [ "$(corners)" = "$1 $2" ]; }
expect_outputs() {
  e2e_until outputs_show "$1" "$2" || e2e_fail "$3: the outputs show $(corners), not $1 $2"
}
restore() {
  said=$("${in_session[@]}" "$RESTORE" 2>&1) || e2e_fail "muralo-restore: $said"
}

# The login: the record for every output.
restore
expect_outputs "$SUN" "$SUN" "muralo-restore of the record"

e2e_start_program_in_sway
# The focus starts on "参照"; Tab goes to "終了", Tab again to SEA's round button without
# choosing it; Shift+F10 opens its menu, whose third item is the second output.
"${in_session[@]}" wtype -s 1500 -k Tab -s 200 -k Tab -s 300 -M shift -k F10 -m shift -s 700 \
  -k Down -s 100 -k Down -s 100 -k Down -s 100 -k Return -s 300 || e2e_fail "wtype could not type"
expect_outputs "$SUN" "$SEA" "the second output's own picture"

"${in_session[@]}" swaymsg '[app_id="muralo"] kill' >/dev/null
e2e_wait_program_end "the program did not end when its window was closed"
win_ini=$(cat "$home/windows/WIN.INI")
grep -qx "Wallpaper=${pics_dos//\\/\\\\}\\\\SUN.BMP" "$home/windows/WIN.INI" || e2e_fail "WIN.INI: $win_ini"
grep -qx "Wallpaper.HEADLESS-2=${pics_dos//\\/\\\\}\\\\SEA.BMP" "$home/windows/WIN.INI" || e2e_fail "WIN.INI: $win_ini"

# The session forgets; the next login's muralo-restore puts both back.
"${in_session[@]}" swaymsg 'output * bg #000000 solid_color' >/dev/null
expect_outputs "srgb(0,0,0)" "srgb(0,0,0)" "the outputs cleared"
restore
expect_outputs "$SUN" "$SEA" "muralo-restore of both"
echo "PASS"
