#!/usr/bin/env bash
# The built program under a real X server: clicks that come while a large picture is being made
# the wallpaper wait, and are handled in their order once it is on the desktop. Two thumbnails
# are clicked at once, the first a picture of 8000 x 8000 pixels; the desktop must end with the
# second. Were the second click handled while the first was still being drawn, the first would
# land last and stay: what the root shows after "終了" tells the two apart. Then the display is
# lost while the picture is being drawn: the program saves its settings all the same and ends.
set -uo pipefail
. "$(dirname "$0")/e2e_lib.sh"
trap e2e_cleanup EXIT
command -v Xvfb >/dev/null || e2e_skip "Xvfb is not installed"

e2e_start_x
e2e_make_windows_dir
convert -size 8000x8000 "xc:rgb(20,90,200)" -type TrueColor "PNG24:$E2E_ROOT/pics/A.PNG" ||
  e2e_fail "cannot write the large picture"
e2e_solid_bmp "$E2E_ROOT/pics/B.BMP" 600 300 250 200 0
pics_dos="C:${E2E_ROOT//\//\\}\\pics"
write_settings() {
  printf '[Environment]\r\nDataPath=%s\r\nImageValue= 0\r\nFileType= 1\r\nProfileChange= 1\r\n[WindowPosition]\r\nMainLeft= 0\r\nMainTop= 0\r\n' \
    "$pics_dos" > "$MURALO_WINDIR/MURALO.INI"
}
write_settings
printf '[colors]\nBackground=192 192 192\n[Desktop]\nWallpaperStyle=10\n' > "$MURALO_WINDIR/WIN.INI"

e2e_start_program

# The first and the second thumbnail: 16..117 and 138..239 x 28..93 pixels of the client area.
xdotool mousemove --window "$wid" 60 85 click 1 mousemove --window "$wid" 180 85 click 1
centre=""
for _ in $(seq 600); do
  centre=$(e2e_screen_pixel 512 384)
  [ "$centre" = "250,200,0" ] && break
  sleep 0.1
done
[ "$centre" = "250,200,0" ] || e2e_fail "the second picture never reached the desktop: $centre"

# "終了": left 5580, top 1200 twips in this layout, 1455 x 375.
xdotool mousemove --window "$wid" 420 110 click 1
e2e_wait_program_end

centre=$(e2e_screen_pixel 512 384)
[ "$centre" = "250,200,0" ] || e2e_fail "the first picture landed after the second: $centre"
grep -q "^Wallpaper=${pics_dos//\\/\\\\}\\\\B.BMP" "$MURALO_WINDIR/WIN.INI" ||
  e2e_fail "WIN.INI: $(cat "$MURALO_WINDIR/WIN.INI")"

# The drawing begins 3 s after the click, and the server is gone 1 s after it: the loss reaches
# the program while it waits for the drawing. (Under a load that kept the click from being
# handled for a second the drawing would not have begun, and the test would pass as before.)
write_settings
e2e_start_program MURALO_TEST_OFF_WINDOW_WORK_DELAY_MS=3000
xdotool mousemove --window "$wid" 60 85 click 1
sleep 1
kill "$E2E_XVFB"
E2E_XVFB=""
e2e_wait_program_end "the program did not end once the display was gone"
[ "$E2E_STATUS" = 0 ] || e2e_fail "the program ended with $E2E_STATUS: $(cat "$E2E_ROOT/app.err")"
grep -q "^SlideShowTime=" "$MURALO_WINDIR/MURALO.INI" ||
  e2e_fail "the settings were not saved: $(cat "$MURALO_WINDIR/MURALO.INI")"
echo "PASS"
