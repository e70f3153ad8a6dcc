#!/usr/bin/env bash
# Brings translations/*.ts up to date with the program's texts, the calls of Tr and TrNoop,
# through Qt's lupdate: a new text comes in unfinished, a text no longer in the code stays as
# vanished, every translation made is kept.
#   --add LANGUAGE  starts translations/muralo_LANGUAGE.ts (a translator's first step)
#   --into DIR      updates copies in DIR and leaves the tree alone (the tests' check)
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=${MURALO_LUPDATE:-/usr/lib/qt6/bin/lupdate}
[ -x "$lupdate" ] || lupdate=$(command -v lupdate)

into=translations
files=(translations/*.ts)
while [ $# -gt 0 ]; do
  case "$1" in
    --add) files+=("translations/muralo_$2.ts"); shift 2 ;;
    --into) into=$2; shift 2 ;;
    *) echo "usage: $0 [--add LANGUAGE] [--into DIR]" >&2; exit 2 ;;
  esac
done
if [ "$into" != translations ]; then
  mkdir -p "$into"
  cp translations/*.ts "$into"/
  files=("$into"/*.ts)
fi

# The program's sources that call Tr or TrNoop: lupdate need not parse (and warn about) others.
mapfile -t sources < <(grep -rlE --include='*.cpp' --include='*.h' '\<Tr(Noop)?\(' \
  core gallery settings slideshow ui platform restore | LC_ALL=C sort)
"$lupdate" -silent -locations none -no-ui-lines -source-language ja \
  -tr-function-alias translate+=Tr,QT_TRANSLATE_NOOP+=TrNoop "${sources[@]}" -ts "${files[@]}"
