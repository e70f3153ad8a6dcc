# Shared by the end-to-end tests: a virtual X server, a temporary Windows directory, bitmaps.

e2e_fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts Xvfb on a free display and exports DISPLAY; stopped when the test ends.
e2e_start_x() {
  local n
  for n in $(seq 140 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      E2E_XVFB=$!
      local _
      for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
      export DISPLAY=":$n"
      return 0
    fi
  done
  e2e_fail "no free display"
}

# A temporary Windows directory with a picture directory inside.
e2e_make_windows_dir() {
  E2E_ROOT=$(mktemp -d /tmp/muralo-e2e-XXXXXX)
  export MURALO_WINDIR=$E2E_ROOT/windows
  export MURALO_SAMPLES=$E2E_ROOT/no-samples
  mkdir -p "$MURALO_WINDIR" "$E2E_ROOT/pics"
}

e2e_cleanup() {
  [ -n "${E2E_APP:-}" ] && kill "$E2E_APP" 2>/dev/null
  [ -n "${E2E_XVFB:-}" ] && kill "$E2E_XVFB" 2>/dev/null
  [ -n "${E2E_ROOT:-}" ] && rm -rf "$E2E_ROOT"
  return 0
}

# A solid 24-bit bitmap: e2e_solid_bmp FILE WIDTH HEIGHT R G B
e2e_solid_bmp() {
  convert -size "${2}x${3}" "xc:rgb($4,$5,$6)" -type TrueColor "BMP3:$1"
}

# Waits for a window whose name is $1 and prints its id.
e2e_wait_window() {
  local _ id
  for _ in $(seq 200); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# The colour of one pixel of the screen as "r,g,b".
e2e_screen_pixel() {
  xwd -root -silent | convert xwd:- -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}
