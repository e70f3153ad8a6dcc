#!/usr/bin/env bash
# MURALO installed like an application: `cmake --install` puts valid desktop and AppStream files
# and everything else in their places; the Debian package holds the same files, installs into an
# empty root, depends on what the program loads, starts from there and fills a new Windows
# directory with its samples, and is removed without leaving anything behind.
set -uo pipefail
. "$(dirname "$0")/e2e_lib.sh"

for tool in Xvfb xdotool desktop-file-validate appstreamcli cpack dpkg dpkg-deb dpkg-query man lexgrog lintian; do
  command -v "$tool" >/dev/null || e2e_skip "$tool is not installed"
done

APP_ID=io.github.muralo.Muralo
ICON_SIZES="16 32 48 64 128 256"
WORK=$(mktemp -d /tmp/muralo-install-XXXXXX)
trap 'E2E_ROOT=$WORK e2e_cleanup' EXIT
e2e_private_session "$WORK/session"

# The files an installation must hold and nothing else, relative to the root, for a prefix and
# a configuration directory given without the leading "/".
expected_files() {
  local prefix=$1 config=$2 size name
  echo "$prefix/bin/muralo"
  echo "$prefix/share/applications/muralo.desktop"
  echo "$prefix/share/metainfo/$APP_ID.metainfo.xml"
  for size in $ICON_SIZES; do echo "$prefix/share/icons/hicolor/${size}x${size}/apps/muralo.png"; done
  for name in "$MURALO_BUILD"/samples/*.{BMP,PNG,JPG,SVG}; do echo "$prefix/share/muralo/samples/${name##*/}"; done
  echo "$prefix/bin/muralo-restore"
  echo "$config/xdg/autostart/muralo-restore.desktop"
  echo "$prefix/share/doc/muralo/copyright"
  echo "$prefix/share/doc/muralo/changelog.Debian.gz"
  echo "$prefix/share/lintian/overrides/muralo"
  echo "$prefix/share/man/man1/muralo.1.gz"
  echo "$prefix/share/man/man8/muralo-restore.8.gz"
}

# Every file and link below a directory, relative to it, sorted.
files_below() {
  (cd "$1" && find . -mindepth 1 ! -type d -printf '%P\n' | LC_ALL=C sort)
}

# Fails with the difference when two sorted lists differ: same_list WHAT EXPECTED ACTUAL
same_list() {
  diff <(echo "$2") <(echo "$3") >"$WORK/diff" || e2e_fail "$1 (< expected, > found):
$(cat "$WORK/diff")"
}

# A PNG's width and height from its IHDR chunk, as "WxH".
png_size() {
  local w h
  w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  echo "${w}x${h}"
}

# The manual pages render without a single warning of man's formatter and name their program
# in a NAME section that lexgrog (what mandb indexes) reads; the changelog is Debian's format
# for this version; the copyright file is the machine-readable one.
check_documents() {
  local root=$1 prefix=$2 page name
  for page in man1/muralo.1.gz:muralo man8/muralo-restore.8.gz:muralo-restore; do
    name=${page#*:}
    page=$root/$prefix/share/man/${page%:*}
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$WORK/man.txt" 2>"$WORK/man.log" \
      || e2e_fail "man cannot show $page: $(cat "$WORK/man.log")"
    [ ! -s "$WORK/man.log" ] || e2e_fail "man warns about $page: $(cat "$WORK/man.log")"
    lexgrog "$page" >"$WORK/lexgrog.log" 2>&1 || e2e_fail "lexgrog finds no NAME in $page: $(cat "$WORK/lexgrog.log")"
    grep -q ": \"$name - " "$WORK/lexgrog.log" || e2e_fail "the NAME of $page is not $name: $(cat "$WORK/lexgrog.log")"
    grep -q '^SYNOPSIS' "$WORK/man.txt" || e2e_fail "$page has no SYNOPSIS"
  done
  zcat "$root/$prefix/share/doc/muralo/changelog.Debian.gz" >"$WORK/changelog"
  [ "$(dpkg-parsechangelog -l "$WORK/changelog" -S Version)" = 1.04-1 ] \
    || e2e_fail "the changelog is not one of version 1.04-1: $(head -n 3 "$WORK/changelog")"
  head -n 1 "$root/$prefix/share/doc/muralo/copyright" \
    | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || e2e_fail "the copyright file is not in Debian's machine-readable format"
}

# One installed tree: its file list, the icons' sizes, the samples' contents, and the
# validators on the desktop entries and the metainfo.
check_tree() {
  local root=$1 prefix=$2 config=$3 size name got
  same_list "files installed under /$prefix" "$(expected_files "$prefix" "$config" | LC_ALL=C sort)" \
            "$(files_below "$root")"
  for size in $ICON_SIZES; do
    got=$(png_size "$root/$prefix/share/icons/hicolor/${size}x${size}/apps/muralo.png")
    [ "$got" = "${size}x${size}" ] || e2e_fail "the ${size}x${size} icon is $got"
  done
  for name in "$MURALO_BUILD"/samples/*.{BMP,PNG,JPG,SVG}; do
    cmp -s "$name" "$root/$prefix/share/muralo/samples/${name##*/}" || e2e_fail "sample ${name##*/} differs"
  done
  desktop-file-validate "$root/$prefix/share/applications/muralo.desktop" \
    || e2e_fail "desktop-file-validate rejects muralo.desktop"
  desktop-file-validate "$root/$config/xdg/autostart/muralo-restore.desktop" \
    || e2e_fail "desktop-file-validate rejects the autostart entry"
  check_documents "$root" "$prefix"
  appstreamcli validate --no-net "$root/$prefix/share/metainfo/$APP_ID.metainfo.xml" >"$WORK/as.log" 2>&1 \
    || e2e_fail "appstreamcli validate: $(cat "$WORK/as.log")"
  # The tree's check also looks for the desktop entry the metainfo names as its launchable.
  appstreamcli validate-tree --no-net "$root/$prefix" >"$WORK/as.log" 2>&1 \
    || e2e_fail "appstreamcli validate-tree: $(cat "$WORK/as.log")"
}

# The package names of a Depends-like field, alternatives included, without versions.
names_of() {
  echo "$1" | tr ',|' '\n\n' | sed -e 's/(.*)//' -e 's/:any//' -e 's/[[:space:]]//g' | grep -v '^$'
}

# Every package this machine has installed that the given names bring with them: the names, the
# providers of virtual names, their dependencies recursively, and the essential packages (on
# every system, never named as dependencies).
dependency_closure() {
  local -A seen=() providers=()
  local queue=() name pkg provided
  while read -r pkg provided; do
    for name in $(names_of "$provided"); do providers[$name]+=" $pkg"; done
  done < <(dpkg-query -W -f='${Package} ${Provides}\n' | awk 'NF > 1')
  queue=($* $(dpkg-query -W -f='${Package} ${Essential}\n' | awk '$2 == "yes" {print $1}'))
  while [ ${#queue[@]} -gt 0 ]; do
    name=${queue[0]}
    queue=("${queue[@]:1}")
    [ -z "${seen[$name]:-}" ] || continue
    seen[$name]=1
    queue+=(${providers[$name]:-})
    queue+=($(names_of "$(dpkg-query -W -f='${Depends},${Pre-Depends}' "$name" 2>/dev/null)"))
  done
  printf '%s\n' "${!seen[@]}"
}

# The packages owning the files a process has mapped. dpkg knows some libraries of the merged
# /usr by their names before the merge, so each file is asked for under both.
owners_of_mapped_files() {
  local files
  files=$(awk '$6 ~ /^\// {print $6}' "/proc/$1/maps" | sort -u)
  dpkg-query -S $files $(sed -n 's|^/usr/|/|p' <<<"$files") 2>/dev/null \
    | grep -v '^diversion' | sed 's/: .*//' | tr ',' '\n' | sed -e 's/^ *//' -e 's/:.*//' | sort -u
}

# Everything below the empty root but dpkg's own database: files, links and directories.
left_in_root() {
  (cd "$root" && find . -mindepth 1 -printf '%P\n' | grep -v '^var\(/\|$\)' | LC_ALL=C sort)
}

# dpkg on the empty root. Its database knows none of the dependencies, which are this machine's
# (the program runs on the machine's libraries), hence --force-depends; as a user dpkg must be
# told that it may work without being root.
dpkg_root() {
  local force=(--force-depends)
  [ "$(id -u)" -eq 0 ] || force+=(--force-not-root)
  dpkg --root="$root" --log="$root/var/log/dpkg.log" "${force[@]}" "$@" >"$WORK/dpkg.log" 2>&1 \
    || e2e_fail "dpkg $*: $(cat "$WORK/dpkg.log")"
}

status_in_root() {
  dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${db:Status-Status}' muralo 2>/dev/null
}

# --- cmake --install into a staging directory, for the system's prefix and for one of its own.
while read -r prefix config; do
  stage=$WORK/stage-${prefix//\//-}
  DESTDIR=$stage cmake --install "$MURALO_BUILD" --prefix "/$prefix" >"$WORK/install.log" 2>&1 \
    || e2e_fail "cmake --install --prefix /$prefix: $(cat "$WORK/install.log")"
  check_tree "$stage" "$prefix" "$config"
done <<'EOF'
usr etc
opt/muralo opt/muralo/etc
EOF

# --- The Debian package: its fields, its files (those of a /usr installation) and no script
# that an empty root could not run.
arch=$(dpkg --print-architecture)
cpack -G DEB -B "$WORK/package" --config "$MURALO_BUILD/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1 \
  || e2e_fail "cpack: $(cat "$WORK/cpack.log")"
deb=$WORK/package/muralo_1.04-1_$arch.deb
[ -f "$deb" ] || e2e_fail "cpack made no $deb: $(ls "$WORK/package")"

[ "$(dpkg-deb -f "$deb" Package)" = muralo ] || e2e_fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = 1.04-1 ] || e2e_fail "version $(dpkg-deb -f "$deb" Version)"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || e2e_fail "the package names no maintainer"
depends=$(names_of "$(dpkg-deb -f "$deb" Depends)")
recommends=$(names_of "$(dpkg-deb -f "$deb" Recommends)")
# The fonts (the program's and those Qt falls back on for the characters it lacks) and the TIFF
# plugin the program needs at run time only, the JPEG XL, AVIF, HEIF and SVG libraries it opens at
# their first file, and some that only dpkg-shlibdeps can have found (the other picture
# libraries, giflib and LittleCMS): libqt6gui6 also carries the X11 and offscreen platform plugins.
for needed in fonts-ipafont-gothic fonts-noto-color-emoji fonts-noto-core fonts-noto-cjk \
              libqt6widgets6 libqt6gui6 qt6-image-formats-plugins libjxl0.7 libavif15 \
              libheif1 librsvg2-2 libturbojpeg0 libgif7 liblcms2-2; do
  grep -qx "$needed" <<<"$depends" || e2e_fail "Depends lacks $needed: $(dpkg-deb -f "$deb" Depends)"
done

grep -qx qt6-wayland <<<"$depends" || e2e_fail "Depends lacks Qt's Wayland plugin: $(dpkg-deb -f "$deb" Depends)"

# lintian on the package: no error or warning at all, and nothing else but the tags the README
# explains (every one of them listed there under "lintian").
lintian --tag-display-limit 0 --display-info "$deb" >"$WORK/lintian.log" 2>"$WORK/lintian.err" \
  || e2e_fail "lintian: $(cat "$WORK/lintian.log" "$WORK/lintian.err")"
grep -E '^[EW]: ' "$WORK/lintian.log" && e2e_fail "lintian: $(cat "$WORK/lintian.log")"
for tag in $(sed -n 's/^[IXP]: muralo[^:]*: \([a-z0-9-]*\).*/\1/p' "$WORK/lintian.log" | sort -u); do
  grep -q "^| \`$tag\` |" "$MURALO_SOURCE/README.md" || e2e_fail "lintian tag $tag is not explained in the README: $(cat "$WORK/lintian.log")"
done

same_list "files of the package" "$(expected_files usr etc | LC_ALL=C sort)" \
          "$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort)"
mkdir "$WORK/control" && dpkg-deb -e "$deb" "$WORK/control"
same_list "control members" "$(printf 'conffiles\ncontrol\nmd5sums')" "$(ls "$WORK/control")"
same_list "conffiles" /etc/xdg/autostart/muralo-restore.desktop "$(cat "$WORK/control/conffiles")"

# --- dpkg -i into an empty root: the minimal database of dpkg and nothing else.
root=$WORK/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/log"
: >"$root/var/lib/dpkg/status"
dpkg_root -i "$deb"
[ "$(status_in_root)" = installed ] || e2e_fail "muralo is '$(status_in_root)' after dpkg -i"
same_list "files in the root after dpkg -i" "$(expected_files usr etc | LC_ALL=C sort)" \
          "$(files_below "$root" | grep -v '^var/')"

# Both programs' command lines: their options on standard output, in the user's language, anything
# else refused with the usage on standard error, and no wallpaper touched by either.
for program in muralo muralo-restore; do
  installed=$root/usr/bin/$program
  [ "$(MURALO_WINDIR=$WORK/none "$installed" --version)" = "$program 1.04" ] \
    || e2e_fail "$program --version: $(MURALO_WINDIR=$WORK/none "$installed" --version 2>&1)"
  for help in --help -h; do
    MURALO_WINDIR=$WORK/none LANG=en_US.UTF-8 "$installed" $help >"$WORK/help.txt" 2>&1 \
      || e2e_fail "$program $help failed"
    grep -q "^Usage: $program \[-h | --help | --version\]\$" "$WORK/help.txt" \
      || e2e_fail "$program $help in English: $(cat "$WORK/help.txt")"
  done
  MURALO_WINDIR=$WORK/none "$installed" --help | grep -q "^使い方: $program " \
    || e2e_fail "$program --help in the C locale is not the program's own Japanese"
  for bad in --bogus "--help --bogus" PICTURE.BMP; do
    MURALO_WINDIR=$WORK/none LANG=de_DE.UTF-8 "$installed" $bad >"$WORK/out.txt" 2>"$WORK/err.txt"
    rc=$?
    [ "$rc" = 2 ] && [ ! -s "$WORK/out.txt" ] && grep -q "unbekanntes Argument" "$WORK/err.txt" \
      && grep -q "^Aufruf: $program " "$WORK/err.txt" \
      || e2e_fail "$program $bad: exit $rc, $(cat "$WORK/out.txt" "$WORK/err.txt")"
  done
done
[ ! -e "$WORK/none" ] || e2e_fail "a program made a Windows directory for an option"

# --- The installed program under Xvfb, with a Windows directory that does not exist yet, so that
# it is made with the samples of the installed share/muralo/samples.
e2e_start_x
windows=$WORK/home/windows
env -u MURALO_SAMPLES MURALO_WINDIR="$windows" MURALO_DESKTOP=x11 HOME="$WORK/home" \
  MURALO_BENCH_MARK_FIRST_PAINT=1 "$root/usr/bin/muralo" >"$WORK/muralo.log" 2>&1 &
E2E_APP=$!
e2e_wait_window "ＭＵＲＡＬＯ" >/dev/null || e2e_fail "the installed program shows no window: $(cat "$WORK/muralo.log")"
[ "$(readlink "/proc/$E2E_APP/exe")" = "$root/usr/bin/muralo" ] || e2e_fail "the running program is not the installed one"
same_list "pictures of the new Windows directory" \
          "$(cd "$root/usr/share/muralo/samples" && ls)" "$(cd "$windows" && ls | grep -iE '\.(bmp|png|jpg|svg)$')"
for name in "$root"/usr/share/muralo/samples/*; do
  cmp -s "$name" "$windows/${name##*/}" || e2e_fail "${name##*/} in the new Windows directory differs from the installed one"
done

# Every package owning a file the running program has mapped (libraries, Qt's plugins, fonts)
# comes with the package's dependencies or recommendations. The first page's pictures and fonts
# are loaded once the window has been painted.
painted() { grep -q '^muralo-first-paint' "$WORK/muralo.log" || e2e_gone "$E2E_APP"; }
e2e_until painted || e2e_fail "the installed program never painted its window"
grep -q '/qt6/plugins/platforms/' "/proc/$E2E_APP/maps" || e2e_fail "the program loaded no platform plugin of Qt"
owners=$(owners_of_mapped_files "$E2E_APP")
grep -qx fonts-ipafont-gothic <<<"$owners" || e2e_fail "the program drew its texts without the IPA Gothic font"
closure=$(dependency_closure $depends $recommends)
for pkg in $owners; do
  grep -qx "$pkg" <<<"$closure" \
    || e2e_fail "the program loads files of $pkg, which the package neither depends on nor recommends"
done

kill "$E2E_APP"
e2e_until e2e_gone "$E2E_APP"
kill -KILL "$E2E_APP" 2>/dev/null
wait "$E2E_APP" 2>/dev/null
E2E_APP=""

# --- Removing keeps only the conffile; purging leaves the root as it was before.
dpkg_root --remove muralo
same_list "left after dpkg --remove" "$(printf 'etc\netc/xdg\netc/xdg/autostart\netc/xdg/autostart/muralo-restore.desktop')" \
          "$(left_in_root)"
dpkg_root --purge muralo
same_list "left after dpkg --purge" "" "$(left_in_root)"
case "$(status_in_root)" in
  "" | not-installed) ;;
  *) e2e_fail "muralo is '$(status_in_root)' after dpkg --purge" ;;
esac
echo "PASS"
