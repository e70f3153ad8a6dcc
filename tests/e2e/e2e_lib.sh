# Shared by the end-to-end tests: a virtual X server, a temporary Windows directory, bitmaps.

e2e_fail() { echo "FAIL: $*" >&2; exit 1; }

# A test that cannot run here says why and ends with the code that ctest counts as a skip
# (SKIP_RETURN_CODE in tests/CMakeLists.txt), never as a pass.
E2E_SKIP_CODE=77
e2e_skip() { echo "SKIP: $*"; exit "$E2E_SKIP_CODE"; }

# Starts Xvfb on a free display and exports DISPLAY; stopped when the test ends. -displayfd
# lets the server choose the number and say it once it accepts connections, so that tests
# running side by side never pick the same one.
e2e_start_x() {
  local out n _
  out=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$out" >/dev/null 2>&1 &
  E2E_XVFB=$!
  for _ in $(seq 200); do grep -q . "$out" 2>/dev/null && break; sleep 0.05; done
  n=$(head -n 1 "$out")
  rm -f "$out"
  [ -n "$n" ] || e2e_fail "Xvfb did not start"
  export DISPLAY=":$n"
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
