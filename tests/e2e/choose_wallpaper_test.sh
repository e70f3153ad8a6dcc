#!/usr/bin/env bash
# The built program under a real X server: a click on a thumbnail becomes the root window's
# wallpaper, also for a file name that is no UTF-8, and "終了" records it in WIN.INI and saves
# the settings.
set -uo pipefail
. "$(dirname "$0")/e2e_lib.sh"
trap e2e_cleanup EXIT
command -v Xvfb >/dev/null || e2e_skip "Xvfb is not installed"

e2e_start_x
e2e_make_windows_dir
e2e_solid_bmp "$E2E_ROOT/pics/SEA.BMP" 600 300 20 90 200
e2e_solid_bmp "$E2E_ROOT/pics/SUN.BMP" 40 40 250 200 0
# A name written under Latin-1, "WÉVE.BMP": listed third, and the X server takes its bytes.
latin1_name=$(printf 'W\311VE.BMP')
e2e_solid_bmp "$E2E_ROOT/pics/odd.bmp" 600 300 30 160 60
mv "$E2E_ROOT/pics/odd.bmp" "$E2E_ROOT/pics/$latin1_name"
pics_dos="C:${E2E_ROOT//\//\\}\\pics"
printf '[Environment]\r\nDataPath=%s\r\nImageValue= 0\r\nProfileChange= 1\r\n[WindowPosition]\r\nMainLeft= 0\r\nMainTop= 0\r\n' \
  "$pics_dos" > "$MURALO_WINDIR/MURALO.INI"
printf '; the user'"'"'s own file\n[colors]\nBackground=192 192 192\n' > "$MURALO_WINDIR/WIN.INI"

e2e_start_program

# The first thumbnail: 16..117 x 28..93 pixels of the client area, under the menu bar.
xdotool mousemove --window "$wid" 60 85 click 1
e2e_until e2e_pixel_is 512 384 "20,90,200" \
  || e2e_fail "centre of the desktop is $(e2e_screen_pixel 512 384), not the picture"
corner=$(e2e_screen_pixel 1000 740)
[ "$corner" = "192,192,192" ] || e2e_fail "corner of the desktop is $corner, not the desktop colour"
xprop -root _XROOTPMAP_ID | grep -q 'pixmap id' || e2e_fail "_XROOTPMAP_ID is not set"

# The third thumbnail, the name that is no UTF-8.
xdotool mousemove --window "$wid" 305 85 click 1
e2e_until e2e_pixel_is 512 384 "30,160,60" \
  || e2e_fail "the picture of a name that is no UTF-8 is not shown: $(e2e_screen_pixel 512 384)"
xdotool mousemove --window "$wid" 60 85 click 1
e2e_until e2e_pixel_is 512 384 "20,90,200" || e2e_fail "the first picture did not come back"

# "終了": left 5580, top 1200 twips in this layout, 1455 x 375.
xdotool mousemove --window "$wid" 420 110 click 1
e2e_wait_program_end

grep -q "^Wallpaper=${pics_dos//\\/\\\\}\\\\SEA.BMP" "$MURALO_WINDIR/WIN.INI" || e2e_fail "WIN.INI: $(cat "$MURALO_WINDIR/WIN.INI")"
grep -q "^; the user's own file" "$MURALO_WINDIR/WIN.INI" || e2e_fail "WIN.INI lost its comment"
grep -q "^ProfileChange= 1" "$MURALO_WINDIR/MURALO.INI" || e2e_fail "MURALO.INI: $(cat "$MURALO_WINDIR/MURALO.INI")"
echo "PASS"
