#!/usr/bin/env bash
# The built program in a Wayland session without XWayland: a headless sway (wlroots' headless
# backend, pixman renderer) run as an unprivileged user, since sway refuses root. Nothing sets
# QT_QPA_PLATFORM: the program must start natively on Wayland by itself. A virtual keyboard
# (wtype) chooses the first picture, as a person at the keyboard would; the background sway
# draws then is read back with grim. Closing the window must keep the saved position, which a
# Wayland window cannot know.
set -uo pipefail
. "$(dirname "$0")/e2e_lib.sh"

e2e_need_tools sway swaymsg wtype grim setpriv convert
e2e_sway_user

e2e_make_sway_session
e2e_solid_bmp "$home/pics/SEA.BMP" 60 40 200 10 10
printf 'xwayland disable\noutput HEADLESS-1 resolution 800x600\n' >"$E2E_ROOT/config"
pics_dos="C:${home//\//\\}\\pics"
printf '[Environment]\r\nDataPath=%s\r\nImageValue= 0\r\nProfileChange= 1\r\n[WindowPosition]\r\nMainLeft= 1440\r\nMainTop= 720\r\n' \
  "$pics_dos" >"$home/windows/MURALO.INI"
printf '[colors]\nBackground=10 20 30\n' >"$home/windows/WIN.INI"
chown -R -h "$owner" "$E2E_ROOT/session"

session=(env -i PATH=/usr/bin:/bin "${E2E_SESSION[@]}" SWAYSOCK="$run/sway.sock")
e2e_start_sway "$E2E_ROOT/config" "$run" "$E2E_ROOT/sway.log"
in_session=("${as_user[@]}" "${session[@]}" WAYLAND_DISPLAY="$wayland")

e2e_start_program_in_sway MURALO_WINDIR="$home/windows" MURALO_SAMPLES="$E2E_ROOT/no-samples"
grep -q 'libqwayland' "/proc/$E2E_APP/maps" || e2e_fail "the program does not run on Qt's Wayland plugin"
grep -qz '^QT_QPA_PLATFORM=' "/proc/$E2E_APP/environ" && e2e_fail "QT_QPA_PLATFORM was set for the program"

# The virtual keyboard appears to sway as a new device; it waits before its first key until the
# window has its keyboard. The focus starts on "参照"; Tab goes to "終了", Tab again to the
# first round button, and Space chooses its picture.
"${in_session[@]}" wtype -s 1500 -k Tab -s 200 -k Tab -s 200 -k space -s 500 || e2e_fail "wtype could not type"
shot=$run/shot.png
shows_picture() {
  "${in_session[@]}" grim "$shot" 2>/dev/null || return 1
  [ "$(convert "$shot" -format '%[pixel:p{5,5}]' info:)" = "srgb(10,20,30)" ]
}
e2e_until shows_picture || e2e_fail "the desktop is not the colour of WIN.INI: $(convert "$shot" -format '%[pixel:p{5,5}]' info: 2>&1); the program said: $(cat "$E2E_ROOT/muralo.log")"
# The output's copy, drawn at its size: the picture centred on the desktop colour.
copy=$run/muralo/wallpaper-HEADLESS-1.png
pgrep -a swaybg | grep -q -- "-o HEADLESS-1 -i $copy -m center -c #0a141e" \
  || e2e_fail "no swaybg shows our copy: $(pgrep -a swaybg)"
copied=$(convert "$copy" -format '%wx%h %[pixel:p{400,300}] %[pixel:p{5,5}]' info:)
[ "$copied" = "800x600 srgb(200,10,10) srgb(10,20,30)" ] || e2e_fail "the copy is not the picture centred: $copied"

# Closing the window runs the exit sequence: the record, and the position as it was.
"${in_session[@]}" swaymsg '[app_id="muralo"] kill' >/dev/null
e2e_wait_program_end "the program did not end when its window was closed"
grep -q "^Wallpaper=${pics_dos//\\/\\\\}\\\\SEA.BMP" "$home/windows/WIN.INI" || e2e_fail "WIN.INI: $(cat "$home/windows/WIN.INI")"
grep -q "^MainLeft= 1440" "$home/windows/MURALO.INI" && grep -q "^MainTop= 720" "$home/windows/MURALO.INI" \
  || e2e_fail "the saved position changed: $(cat "$home/windows/MURALO.INI")"
echo "PASS"
