#!/usr/bin/env bash
# The built program under a real X server in the user's language: its main window and its
# settings dialog in German from a locale this test generates for itself, in French from
# LANGUAGE (which needs no generated locale), in English from the setting, and in the program's
# own Japanese in a Japanese locale and in the C locale.
set -uo pipefail
. "$(dirname "$0")/e2e_lib.sh"
trap e2e_cleanup EXIT
command -v Xvfb >/dev/null || e2e_skip "Xvfb is not installed"
command -v localedef >/dev/null || e2e_skip "localedef is not installed"
[ -e /usr/share/i18n/locales/de_DE ] || e2e_skip "the locale sources of Debian's locales are not installed"

e2e_start_x
e2e_make_windows_dir
e2e_solid_bmp "$E2E_ROOT/pics/SEA.BMP" 60 30 20 90 200
pics_dos="C:${E2E_ROOT//\//\\}\\pics"

# German as a generated locale of the test's own, where the machine has not generated it.
export LOCPATH=$E2E_ROOT/locale
mkdir -p "$LOCPATH"
localedef -i de_DE -f UTF-8 "$LOCPATH/de_DE.UTF-8" 2>/dev/null \
  || e2e_fail "localedef could not generate de_DE.UTF-8"

painted() { grep -q '^muralo-first-paint' "$E2E_ROOT/out.txt" || e2e_gone "$E2E_APP"; }

# Starts the program with these variables and a Language= setting; checks the caption of its
# main window and of its settings dialog (opened with the access key of its menu, O in every
# language here, and Enter), and that it said nothing on standard error.
check() {
  local setting=$1 main=$2 settings=$3 wid
  shift 3
  printf '[Environment]\r\nDataPath=%s\r\nLanguage=%s\r\n[WindowPosition]\r\nMainLeft= 0\r\nMainTop= 0\r\n' \
    "$pics_dos" "$setting" > "$MURALO_WINDIR/MURALO.INI"
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG "$@" MURALO_DESKTOP=x11 \
    MURALO_BENCH_MARK_FIRST_PAINT=1 "$MURALO_BIN" >"$E2E_ROOT/out.txt" 2>"$E2E_ROOT/err.txt" &
  E2E_APP=$!
  wid=$(e2e_wait_window "^$main\$") || e2e_fail "$*: no main window \"$main\""
  e2e_until painted || e2e_fail "$*: the main window was never painted"
  xdotool windowfocus --sync "$wid" key alt+o
  e2e_until e2e_menu_open || e2e_fail "$*: Alt+O opened no menu"
  xdotool key Return
  e2e_wait_window "^$settings\$" >/dev/null || e2e_fail "$*: no settings dialog \"$settings\""
  kill "$E2E_APP"
  wait "$E2E_APP" 2>/dev/null
  E2E_APP=""
  grep -v 'QStandardPaths: XDG_RUNTIME_DIR' "$E2E_ROOT/err.txt" | grep -q . \
    && e2e_fail "$*: the program said $(cat "$E2E_ROOT/err.txt")"
  return 0
}

check "" "MURALO" "Einstellungen" LANG=de_DE.UTF-8
check "" "MURALO" "Paramètres" LANGUAGE=fr:de LANG=de_DE.UTF-8
check "en" "MURALO" "Settings" LANG=C.UTF-8
check "" "ＭＵＲＡＬＯ" "環境設定" LANG=C.UTF-8
check "" "ＭＵＲＡＬＯ" "環境設定" LANGUAGE=en LANG=C.UTF-8
echo "PASS"
