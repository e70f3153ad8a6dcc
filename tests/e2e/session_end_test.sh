#!/usr/bin/env bash
# The end of the session while the exit sequence waits on its message: the user chose a picture
# and pressed "終了", WIN.INI could not take the record, and the message waits for an answer;
# the session's SIGTERM then ends the program at once, with neither file changed, as a failed
# record leaves them.
set -uo pipefail
. "$(dirname "$0")/e2e_lib.sh"
trap e2e_cleanup EXIT
command -v Xvfb >/dev/null || e2e_skip "Xvfb is not installed"
command -v xdotool >/dev/null || e2e_skip "xdotool is not installed"

e2e_start_x
e2e_make_windows_dir
e2e_solid_bmp "$E2E_ROOT/pics/SEA.BMP" 60 30 20 90 200
pics_dos="C:${E2E_ROOT//\//\\}\\pics"
printf '[Environment]\r\nDataPath=%s\r\nImageValue= 0\r\nProfileChange= 1\r\n' "$pics_dos" > "$MURALO_WINDIR/MURALO.INI"
printf '[colors]\nBackground=10 20 30\n' > "$MURALO_WINDIR/WIN.INI"
chmod 444 "$MURALO_WINDIR/WIN.INI"
settings_before=$(cat "$MURALO_WINDIR/MURALO.INI")

e2e_start_program
# The first thumbnail, then "終了" (left 5580, top 1200 twips, 1455 x 375, below the menu bar).
xdotool mousemove --window "$E2E_WID" 60 85 click 1
e2e_until e2e_pixel_is 512 384 "20,90,200" || e2e_fail "the picture did not become the wallpaper"
xdotool mousemove --window "$E2E_WID" 420 110 click 1
e2e_wait_window "^エラー$" >/dev/null || e2e_fail "no message that WIN.INI could not be written"
kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the program ended with its message unanswered"

kill -TERM "$E2E_APP"
e2e_wait_program_end "SIGTERM did not end the program while its message waited"
[ "$E2E_STATUS" = 143 ] || e2e_fail "ended with status $E2E_STATUS, not by the signal"
[ "$(cat "$MURALO_WINDIR/MURALO.INI")" = "$settings_before" ] || e2e_fail "MURALO.INI changed: $(cat "$MURALO_WINDIR/MURALO.INI")"
grep -q '^Wallpaper=' "$MURALO_WINDIR/WIN.INI" && e2e_fail "WIN.INI got the record"
echo "PASS"
