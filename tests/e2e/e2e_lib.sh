# Shared by the end-to-end tests: a virtual X server, a temporary Windows directory, bitmaps.

e2e_fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the command until it succeeds. Only a program that hangs, or a fault, keeps it failing for
# E2E_HANG_GUARD seconds (120), whatever the machine's load: the tests wait for what they need,
# never for a time. e2e_until COMMAND...
e2e_until() {
  local end=$((SECONDS + ${E2E_HANG_GUARD:-120}))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}

# Succeeds once the process has ended: e2e_until e2e_gone PID
e2e_gone() { ! kill -0 "$1" 2>/dev/null; }

# A test that cannot run here says why and ends with the code that ctest counts as a skip
# (SKIP_RETURN_CODE in tests/CMakeLists.txt), never as a pass.
E2E_SKIP_CODE=77
e2e_skip() { echo "SKIP: $*"; exit "$E2E_SKIP_CODE"; }

# Starts Xvfb on a free display and exports DISPLAY; stopped when the test ends. -displayfd
# lets the server choose the number and say it once it accepts connections, so that tests
# running side by side never pick the same one.
e2e_start_x() {
  local out n
  out=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$out" >/dev/null 2>&1 &
  E2E_XVFB=$!
  e2e_until e2e_said_or_gone "$out" "$E2E_XVFB"
  n=$(head -n 1 "$out")
  rm -f "$out"
  [ -n "$n" ] || e2e_fail "Xvfb did not start"
  export DISPLAY=":$n"
}

# Home, XDG directories and dconf profile of the test's own below $1, exported, and nothing of
# the session the tests were started from: what the machine's packages put in /etc/xdg, in
# /usr/share/*/profiles or in GSettings' vendor overrides changes no result. The data
# directories hold GSettings' schemas, compiled without those overrides, and whatever a test
# links in. E2E_SESSION holds the same variables for `env -i`.
e2e_private_session() {
  local dir=$1 schemas=$1/data-dirs/glib-2.0/schemas name
  mkdir -p "$dir"/{home,config,config-dirs,data,cache,state,run} "$schemas"
  chmod 700 "$dir/run"
  for name in /usr/share/glib-2.0/schemas/*.gschema.xml /usr/share/glib-2.0/schemas/*.enums.xml; do
    [ -e "$name" ] && ln -s "$name" "$schemas/"
  done
  if command -v glib-compile-schemas >/dev/null; then
    glib-compile-schemas "$schemas" || e2e_fail "the private GSettings schemas did not compile"
  fi
  echo 'user-db:user' >"$dir/dconf-profile"
  E2E_SESSION=(HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_CONFIG_DIRS="$dir/config-dirs"
               XDG_DATA_HOME="$dir/data" XDG_DATA_DIRS="$dir/data-dirs" XDG_CACHE_HOME="$dir/cache"
               XDG_STATE_HOME="$dir/state" XDG_RUNTIME_DIR="$dir/run" DCONF_PROFILE="$dir/dconf-profile")
  export "${E2E_SESSION[@]}"
  unset DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP XDG_SESSION_TYPE \
        DESKTOP_SESSION SESSION_MANAGER WAYLAND_DISPLAY SWAYSOCK GSETTINGS_BACKEND GSETTINGS_SCHEMA_DIR
}

# A directory of the machine's data that a program of the test needs to work at all, linked into
# the private session's data directories: e2e_machine_data NAME (below /usr/share).
e2e_machine_data() {
  ln -s "/usr/share/$1" "$XDG_DATA_DIRS/$1" || e2e_fail "cannot link /usr/share/$1"
}

# Succeeds once the file holds a line, or the process has ended without one.
e2e_said_or_gone() { grep -q . "$1" 2>/dev/null || e2e_gone "$2"; }

# A temporary Windows directory with a picture directory inside, in a private session.
e2e_make_windows_dir() {
  E2E_ROOT=$(mktemp -d /tmp/muralo-e2e-XXXXXX)
  e2e_private_session "$E2E_ROOT/session"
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
  e2e_until e2e_window_named "$1" >/dev/null || return 1
  e2e_window_named "$1"
}

# The id of the first window whose name is $1; fails when there is none.
e2e_window_named() {
  local id
  id=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
  [ -n "$id" ] && echo "$id"
}

# The built program on the X server with the environment given (NAME=VALUE ...) before it and
# MURALO_DESKTOP=x11 always; returns once its main window is on screen and has painted its first
# page, or shows a message over it (a directory without pictures). E2E_APP is its process, its main window's id is in $wid (and E2E_WID); its output goes to
# $E2E_ROOT/app.out and app.err.
e2e_start_program() {
  : >"$E2E_ROOT/app.out"
  env MURALO_DESKTOP=x11 MURALO_BENCH_MARK_FIRST_PAINT=1 "$@" "$MURALO_BIN" \
    >"$E2E_ROOT/app.out" 2>"$E2E_ROOT/app.err" &
  E2E_APP=$!
  E2E_WID=$(e2e_wait_window "^ＭＵＲＡＬＯ$") || e2e_fail "the main window did not appear: $(cat "$E2E_ROOT/app.err")"
  wid=$E2E_WID
  e2e_until e2e_started_or_gone || e2e_fail "the main window was never painted"
  kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the program ended at start: $(cat "$E2E_ROOT/app.err")"
}

e2e_started_or_gone() {
  grep -q '^muralo-first-paint' "$E2E_ROOT/app.out" || e2e_menu_open || e2e_gone "$E2E_APP"
}

# Waits for the program to end (after "終了", a closed window or a signal) and reaps it; its exit
# status in E2E_STATUS. e2e_wait_program_end [WHAT TO SAY WHEN IT DOES NOT]
e2e_wait_program_end() {
  e2e_until e2e_gone "$E2E_APP" || e2e_fail "${1:-the program did not end}"
  wait "$E2E_APP"
  E2E_STATUS=$?
  E2E_APP=""
}

# Succeeds while a menu or a message of the program is open over its main window alone: a
# second window of the program's on screen.
e2e_menu_open() { [ "$(xdotool search --onlyvisible --class muralo 2>/dev/null | wc -l)" -ge 2 ]; }
e2e_menu_closed() { [ "$(xdotool search --onlyvisible --class muralo 2>/dev/null | wc -l)" -le 1 ]; }

# Succeeds once a pixel of the screen has the colour "r,g,b": e2e_until e2e_pixel_is X Y COLOUR
e2e_pixel_is() { [ "$(e2e_screen_pixel "$1" "$2")" = "$3" ]; }

# The colour of one pixel of the screen as "r,g,b".
e2e_screen_pixel() {
  xwd -root -silent | convert xwd:- -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}

# sway refuses root: as root a sway session runs as nobody. Sets as_user (the command prefix
# that runs a program as that user; empty when not root) and owner (user:group of its files).
e2e_sway_user() {
  if [ "$(id -u)" -eq 0 ]; then
    id nobody >/dev/null 2>&1 || e2e_skip "no user nobody to run sway as (sway refuses root)"
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    owner=nobody:$(id -g nobody)
  else
    as_user=()
    owner=$(id -u):$(id -g)
  fi
  "${as_user[@]}" test -x "$MURALO_BIN" || e2e_skip "the user running sway cannot run $MURALO_BIN"
}

# A sway session's test: $E2E_ROOT, a private session of its own below it (e2e_private_session,
# with the MIME database, through which swaybg knows a picture's format), its runtime directory
# in $run and $home with windows/ and pics/; sway, the program and their swaybg stop and all
# goes when the test ends. The session's files go to $owner with chown -R -h "$owner"
# "$E2E_ROOT/session" once the test has written its own.
e2e_make_sway_session() {
  E2E_ROOT=$(mktemp -d /tmp/muralo-wayland-XXXXXX)
  SWAY=""
  trap e2e_sway_cleanup EXIT
  chmod 755 "$E2E_ROOT"
  e2e_private_session "$E2E_ROOT/session"
  e2e_machine_data mime
  run=$XDG_RUNTIME_DIR
  home=$HOME
  mkdir -p "$home/windows" "$home/pics"
}

e2e_sway_cleanup() {
  [ -n "${E2E_APP:-}" ] && kill "$E2E_APP" 2>/dev/null
  [ -n "$SWAY" ] && kill "$SWAY" 2>/dev/null && wait "$SWAY" 2>/dev/null
  e2e_stop_swaybgs_below "$E2E_ROOT"
  rm -rf "$E2E_ROOT"
}

# The built program in the sway session, through "${in_session[@]}" with the environment given
# (NAME=VALUE ...); returns once sway's tree holds its window. Its output goes to muralo.log.
e2e_start_program_in_sway() {
  "${in_session[@]}" "$@" "$MURALO_BIN" >"$E2E_ROOT/muralo.log" 2>&1 &
  E2E_APP=$!
  e2e_until e2e_in_sways_tree_or_gone
  kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the program ended at start: $(cat "$E2E_ROOT/muralo.log")"
  e2e_in_sways_tree_or_gone || e2e_fail "no window of the program in sway's tree: $(cat "$E2E_ROOT/muralo.log")"
}

# grep reads the whole tree: one that stopped at the first match would leave swaymsg writing
# into a closed pipe, which pipefail counts as a failure.
e2e_in_sways_tree_or_gone() {
  "${in_session[@]}" swaymsg -t get_tree 2>/dev/null | grep '"app_id": "muralo"' >/dev/null \
    || e2e_gone "$E2E_APP"
}

# Stops the swaybg processes that show a file below the directory: those of this test.
e2e_stop_swaybgs_below() {
  local pid
  for pid in $(pgrep -x swaybg); do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "$1/" && kill "$pid" 2>/dev/null
  done
  return 0
}

# A headless sway (wlroots' headless backend, pixman renderer) on the configuration $1, its
# runtime directory $2 and its log $3, run through "${session[@]}" as $as_user; sets SWAY and
# wayland (the socket's name).
e2e_start_sway() {
  "${as_user[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$1" >"$3" 2>&1 &
  SWAY=$!
  e2e_until e2e_sway_ready_or_gone "$2"
  wayland=$(cd "$2" && ls wayland-* 2>/dev/null | grep -v lock | head -n 1)
  [ -n "$wayland" ] || e2e_fail "sway did not start: $(cat "$3")"
}

e2e_sway_ready_or_gone() {
  { ls "$1"/wayland-* >/dev/null 2>&1 && [ -S "$1/sway.sock" ]; } || e2e_gone "$SWAY"
}

# Skips the test unless every tool named is installed.
e2e_need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || e2e_skip "$tool is not installed"
  done
}

# The built muralo-restore in $RESTORE.
e2e_find_restore() {
  RESTORE="${MURALO_RESTORE_BIN:-$MURALO_BUILD/muralo-restore}"
  [ -x "$RESTORE" ] || e2e_fail "no muralo-restore at $RESTORE"
}
