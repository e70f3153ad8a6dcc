#!/usr/bin/env bash
# The built program under a real X server over pictures of several formats, made here by
# ImageMagick and cwebp: with every format chosen each thumbnail shows its picture, and a click
# on the PNG, the JPEG and the SVG makes each the root window's wallpaper; the choice is saved
# and comes back at the next start; with FileType 0 only the bitmap is listed; muralo-restore
# puts back a recorded SVG and PNG.
set -uo pipefail
. "$(dirname "$0")/e2e_lib.sh"
trap e2e_cleanup EXIT
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 0; }
command -v cwebp >/dev/null || { echo "SKIP: cwebp (Debian's webp) is not installed"; exit 0; }

e2e_start_x
e2e_make_windows_dir
pics="$E2E_ROOT/pics"
e2e_solid_bmp "$pics/A.BMP" 600 300 20 90 200
convert -size 600x300 'xc:rgb(200,30,40)' "PNG24:$pics/B.PNG"
convert -size 600x300 'xc:rgb(240,200,20)' -quality 95 "$pics/C.JPG"
printf '<svg xmlns="http://www.w3.org/2000/svg" width="600" height="300">\n<rect width="600" height="300" fill="rgb(10,160,90)"/>\n</svg>\n' > "$pics/D.SVG"
convert -size 600x300 'xc:rgb(120,40,160)' "$pics/e.png" && cwebp -quiet -lossless "$pics/e.png" -o "$pics/E.WEBP" && rm "$pics/e.png"
echo "not a picture" > "$pics/F.TXT"
pics_dos="C:${E2E_ROOT//\//\\}\\pics"

write_settings() {
  printf '[Environment]\r\nDataPath=%s\r\nImageValue= 1\r\nFileType=%s\r\n[WindowPosition]\r\nMainLeft= 0\r\nMainTop= 0\r\n' \
    "$pics_dos" "$1" > "$MURALO_WINDIR/MURALO.INI"
}

start_program() {
  e2e_start_program
  wid=$E2E_WID
}

leave_program() {
  # "終了": left 5580, top 1200 twips, 1455 x 375, below the menu bar.
  xdotool mousemove --window "$wid" 420 110 click 1
  e2e_wait_program_end
}

# The middle of slot k's thumbnail in the 3 x 2 grid: 120 pixels a column, 108 a row.
slot_x() { echo $(( 60 + 120 * ($1 % 3) )); }
slot_y() { echo $(( 85 + 108 * ($1 / 3) )); }

# Within 8 of the colour in every channel (JPEG's loss).
near() {
  local IFS=,; local -a got=($1) want=($2)
  for i in 0 1 2; do
    local d=$(( got[i] - want[i] )); d=${d#-}
    [ "$d" -le 8 ] || return 1
  done
}

# Succeeds once a pixel of the screen is near the colour: e2e_until shows_near X Y COLOUR
shows_near() { near "$(e2e_screen_pixel "$1" "$2")" "$3"; }

write_settings " 1"
start_program
colours=("20,90,200" "200,30,40" "240,200,20" "10,160,90" "120,40,160")
# The page's thumbnails are drawn one after another, the first one before the first paint.
for k in 0 1 2 3 4; do
  e2e_until shows_near "$(slot_x $k)" "$(slot_y $k)" "${colours[$k]}" \
    || e2e_fail "thumbnail $k shows $(e2e_screen_pixel "$(slot_x $k)" "$(slot_y $k)"), not ${colours[$k]}"
done
shown=$(e2e_screen_pixel "$(slot_x 5)" "$(slot_y 5)")
[ "$shown" = "192,192,192" ] || e2e_fail "the text file got slot 5: $shown"

for k in 1 2 3; do
  xdotool mousemove --window "$wid" "$(slot_x $k)" "$(slot_y $k)" click 1
  e2e_until shows_near 700 300 "${colours[$k]}" \
    || e2e_fail "after slot $k the desktop shows $(e2e_screen_pixel 700 300), not ${colours[$k]}"
done
xprop -root _XROOTPMAP_ID | grep -q 'pixmap id' || e2e_fail "_XROOTPMAP_ID is not set"
leave_program
grep -q "^FileType= 1" "$MURALO_WINDIR/MURALO.INI" || e2e_fail "MURALO.INI: $(cat "$MURALO_WINDIR/MURALO.INI")"

# The saved choice comes back.
start_program
e2e_until shows_near "$(slot_x 1)" "$(slot_y 1)" "${colours[1]}" \
  || e2e_fail "after a restart slot 1 shows $(e2e_screen_pixel "$(slot_x 1)" "$(slot_y 1)"), not the PNG"
leave_program

# Bitmaps only: the PNG and the rest are not listed.
write_settings " 0"
start_program
e2e_until shows_near "$(slot_x 0)" "$(slot_y 0)" "${colours[0]}" \
  || e2e_fail "with FileType 0 slot 0 shows $(e2e_screen_pixel "$(slot_x 0)" "$(slot_y 0)"), not the bitmap"
shown=$(e2e_screen_pixel "$(slot_x 1)" "$(slot_y 1)")
[ "$shown" = "192,192,192" ] || e2e_fail "with FileType 0 slot 1 shows $shown, not an empty slot"
leave_program

# At login muralo-restore puts back a recorded SVG, text and all, and a recorded PNG.
RESTORE="${MURALO_RESTORE_BIN:-$MURALO_BUILD/muralo-restore}"
if [ -x "$RESTORE" ]; then
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="600" height="300"><rect width="600" height="300" fill="rgb(90,20,150)"/><text x="10" y="60" font-size="40">壁紙</text></svg>\n' > "$pics/G.SVG"
  for record in "G.SVG 90,20,150" "B.PNG 200,30,40"; do
    set -- $record
    printf '[Desktop]\r\nWallpaper=%s\\%s\r\n' "$pics_dos" "$1" > "$MURALO_WINDIR/WIN.INI"
    said=$(MURALO_DESKTOP=x11 "$RESTORE" 2>&1) || e2e_fail "muralo-restore refused $1: $said"
    centre=$(e2e_screen_pixel 700 300)
    near "$centre" "$2" || e2e_fail "after muralo-restore of $1 the desktop shows $centre"
  done
fi
echo "PASS"
