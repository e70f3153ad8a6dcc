#!/usr/bin/env bash
# muralo-restore as the login starts it, on a bare X server: it shows the wallpaper recorded in
# WIN.INI, and does nothing where there is no record or the desktop keeps its own.
set -uo pipefail
. "$(dirname "$0")/e2e_lib.sh"
trap e2e_cleanup EXIT
command -v Xvfb >/dev/null || e2e_skip "Xvfb is not installed"
e2e_find_restore

e2e_start_x
# A session always has other clients (the window manager, the panel); without one the server
# would reset as soon as muralo-restore disconnects.
xprop -root -spy >/dev/null 2>&1 &
session_client=$!
trap 'kill "$session_client" 2>/dev/null; e2e_cleanup' EXIT
e2e_make_windows_dir
# The drive links the program made when it wrote the record.
mkdir -p "$MURALO_WINDIR/dosdevices"
ln -s / "$MURALO_WINDIR/dosdevices/c:"
e2e_solid_bmp "$E2E_ROOT/pics/SEA.BMP" 40 30 20 90 200
sea_dos="C:${E2E_ROOT//\//\\}\\pics\\SEA.BMP"
win_ini="$MURALO_WINDIR/WIN.INI"

# Runs muralo-restore as at the start of a plain X11 session; its status is kept in $status and
# what it said in $said.
restore() {
  said=$(env -u XDG_CURRENT_DESKTOP -u SWAYSOCK -u MURALO_DESKTOP "$@" "$RESTORE" 2>&1)
  status=$?
}

no_root_pixmap() {
  ! xprop -root _XROOTPMAP_ID | grep -q 'pixmap id'
}

# Nothing to do: no WIN.INI, no record, a record of no wallpaper. Nothing is made either.
mv "$MURALO_WINDIR" "$E2E_ROOT/away"
restore
[ "$status" = 0 ] || e2e_fail "without a Windows directory: status $status: $said"
[ -e "$MURALO_WINDIR" ] && e2e_fail "muralo-restore made the Windows directory"
mv "$E2E_ROOT/away" "$MURALO_WINDIR"
for content in '' '[Desktop]\nTileWallpaper=0\n' '[Desktop]\nWallpaper=\n' '[Desktop]\nWallpaper=(None)\n' \
               '[desktop]\nwallpaper=(none)\n'; do
  printf "; the user's file\n[colors]\nBackground=10 20 30\n$content" > "$win_ini"
  before=$(cat "$win_ini")
  restore
  [ "$status" = 0 ] || e2e_fail "no record ($content): status $status: $said"
  [ -z "$said" ] || e2e_fail "no record ($content): it said $said"
  no_root_pixmap || e2e_fail "no record ($content): the root window got a pixmap"
  [ "$(cat "$win_ini")" = "$before" ] || e2e_fail "no record ($content): WIN.INI changed"
done

# A desktop that keeps its own wallpaper is left to do so.
printf '[colors]\nBackground=10 20 30\n[Desktop]\nWallpaper=%s\n' "$sea_dos" > "$win_ini"
restore MURALO_DESKTOP=gnome GSETTINGS_BACKEND=memory
[ "$status" = 0 ] || e2e_fail "under GNOME: status $status: $said"
no_root_pixmap || e2e_fail "under GNOME the root window got a pixmap"

# A record of a picture that is gone fails with the program's message.
printf '[Desktop]\nWallpaper=C:\\no\\such\\PICTURE.BMP\n' > "$win_ini"
restore
[ "$status" != 0 ] || e2e_fail "a missing picture gave status 0"
case "$said" in *"壁紙を表示することが出来ません"*) ;; *) e2e_fail "a missing picture said: $said" ;; esac
no_root_pixmap || e2e_fail "a missing picture gave the root window a pixmap"

# The record: centred on the desktop colour, as the program showed it.
printf "; the user's file\r\n[colors]\r\nBackground=10 20 30\r\n[Desktop]\r\nWallpaper=%s\r\n" "$sea_dos" > "$win_ini"
before=$(cat "$win_ini")
restore
[ "$status" = 0 ] || e2e_fail "with a record: status $status: $said"
xprop -root _XROOTPMAP_ID | grep -q 'pixmap id' || e2e_fail "with a record: _XROOTPMAP_ID is not set"
centre=$(e2e_screen_pixel 512 384)
edge=$(e2e_screen_pixel 491 384)
corner=$(e2e_screen_pixel 0 0)
[ "$centre" = "20,90,200" ] || e2e_fail "with a record: the centre is $centre, not the picture"
[ "$edge" = "10,20,30" ] || e2e_fail "with a record: beside the picture is $edge, not the desktop colour"
[ "$corner" = "10,20,30" ] || e2e_fail "with a record: the corner is $corner, not the desktop colour"
[ "$(cat "$win_ini")" = "$before" ] || e2e_fail "muralo-restore changed WIN.INI"

# TileWallpaper=1 tiles from the top-left corner.
printf '[Desktop]\nWallpaper=%s\nTileWallpaper=1\n' "$sea_dos" > "$win_ini"
restore
[ "$status" = 0 ] || e2e_fail "tiled: status $status: $said"
corner=$(e2e_screen_pixel 0 0)
[ "$corner" = "20,90,200" ] || e2e_fail "tiled: the corner is $corner, not the picture"
echo "PASS"
