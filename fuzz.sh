#!/usr/bin/env bash
# Fuzzes the parts of MURALO that read what users and other programs write: the bitmap
# decoder (full and thumbnail), the decoders of the other picture formats (JPEG, PNG, WebP,
# JPEG XL, AVIF, SVG, GIF and TIFF), the profile files, Val and the DOS path mapping. Each target
# is built with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer and run for
# a bounded time, all at once, starting from the seed corpus in fuzz/corpus/<target>/.
#
#   ./fuzz.sh [seconds per target, default 60] [target ...]
#   ./fuzz.sh --seeds      rewrites the seeds of fuzz/corpus/ from their generators
#
# New inputs and any finding go to fuzz-out/<target>/; a finding is a file crash-*, leak-*,
# timeout-* or oom-* there, which the target replays when given it as its argument
# (build-fuzz/<target> fuzz-out/<target>/crash-...).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-packages.sh fuzz/debian-packages.txt

build=build-fuzz
out=fuzz-out
cxx=(clang++ -std=c++20 -O1 -g -I. -fno-omit-frame-pointer
     -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

# The bitmap decoder and its thumbnails; the thumbnail steps written for one instruction set are
# compiled for it, once, into objects of their own (simd_objects below), as the CMake build does.
bmp_sources="platform/image/bmp_decode.cpp platform/image/bmp_layout.cpp platform/image/bmp_source.cpp
  platform/image/bmp_thumbnail.cpp platform/image/bmp_byte_lanes.cpp platform/image/bmp_run_columns.cpp
  platform/image/stretch.cpp platform/image/colour.cpp platform/posix_file.cpp"
declare -A simd_flags=([bmp_thumbnail_avx2]="-mavx2" [bmp_thumbnail_avx512]="-mavx2 -mavx512f -mavx512bw")
declare -A sources=(
  [bmp_decode_fuzz]=$bmp_sources
  [bmp_thumbnail_fuzz]=$bmp_sources
  [profile_fuzz]="platform/profile.cpp platform/profile_text.cpp platform/file_replacement.cpp platform/profile_lock.cpp platform/dospath.cpp platform/windir.cpp platform/environment.cpp platform/utf8.cpp platform/posix_file.cpp platform/image/formats.cpp"
  [val_fuzz]="platform/conversions.cpp"
  [colour_fuzz]="platform/image/colour.cpp"
  [dospath_fuzz]="platform/dospath.cpp platform/windir.cpp platform/environment.cpp platform/utf8.cpp platform/posix_file.cpp platform/image/formats.cpp"
)
# The picture decoders and everything they call, with the libraries and Qt they link.
image_sources="$bmp_sources platform/image/formats.cpp platform/image/pixels.cpp platform/image/picture_file.cpp
  platform/image/jpeg_decode.cpp platform/image/png_decode.cpp platform/image/webp_decode.cpp
  platform/image/jxl_decode.cpp platform/image/avif_decode.cpp platform/image/svg_render.cpp
  platform/image/qt_decode.cpp platform/image/file_stream.cpp platform/opened_library.cpp
  platform/image/gif_decode.cpp platform/image/heif_decode.cpp"
picture_targets=(jpeg_decode_fuzz png_decode_fuzz webp_decode_fuzz jxl_decode_fuzz avif_decode_fuzz heif_decode_fuzz
                 svg_decode_fuzz gif_tiff_decode_fuzz)
for target in "${picture_targets[@]}"; do sources[$target]=$image_sources; done
declare -A dicts=(
  [bmp_decode_fuzz]=fuzz/bmp.dict [bmp_thumbnail_fuzz]=fuzz/bmp.dict
  [profile_fuzz]=fuzz/profile.dict [dospath_fuzz]=fuzz/dospath.dict
)
all_targets=(bmp_decode_fuzz bmp_thumbnail_fuzz profile_fuzz val_fuzz dospath_fuzz colour_fuzz
             "${picture_targets[@]}")
# JPEG XL and AVIF are opened at their first file, by the names their libraries have (as the
# CMake build does it): their headers only.
# soname MODULE [FILE]: the SONAME of FILE.so (MODULE's name unless given) in MODULE's libdir.
soname() {
  objdump -p "$(pkg-config --variable=libdir "$1")/${2:-$1}.so" | awk '$1 == "SONAME" {print $2}'
}
# shellcheck disable=SC2207
picture_flags=(-fPIC $(pkg-config --cflags --libs Qt6Gui libturbojpeg libjpeg spng libwebp lcms2 zlib)
               -lgif $(pkg-config --cflags libjxl libavif libheif librsvg-2.0)
               "-DMURALO_JXL_SONAME=\"$(soname libjxl)\"" "-DMURALO_AVIF_SONAME=\"$(soname libavif)\""
               "-DMURALO_HEIF_SONAME=\"$(soname libheif)\"" "-DMURALO_RSVG_SONAME=\"$(soname librsvg-2.0 librsvg-2)\"")

mkdir -p "$build"

if [ "${1:-}" = --seeds ]; then
  clang++ -std=c++20 -O1 -I. fuzz/make_seeds.cpp tests/unit/bmp_fixtures.cpp tools/bmp_headers.cpp tools/rle.cpp -o "$build/make_seeds"
  "$build/make_seeds" fuzz/corpus
  # The other formats' seeds come from the project's picture writers and Debian's encoders.
  cmake -S . -B "$build/seeds" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build/seeds" --target muralo_picture_seeds -j4 >/dev/null
  QT_QPA_PLATFORM=offscreen "$build/seeds/tools/muralo_picture_seeds" fuzz/corpus
  exit 0
fi

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

echo "Building ${#targets[@]} fuzz targets in $build/"
simd_objects=()
for unit in "${!simd_flags[@]}"; do
  # shellcheck disable=SC2086
  "${cxx[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}" -fPIC ${simd_flags[$unit]} -c \
    "platform/image/$unit.cpp" -o "$build/$unit.o"
  simd_objects+=("$build/$unit.o")
done
pids=()
for target in "${targets[@]}"; do
  [ -n "${sources[$target]:-}" ] || { echo "no fuzz target $target" >&2; exit 2; }
  flags=()
  [[ " ${picture_targets[*]} " == *" $target "* ]] && flags=("${picture_flags[@]}")
  # The bitmap decoder converts a version 5 header's profile through LittleCMS.
  [[ " ${sources[$target]} " == *colour.cpp* ]] && [ ${#flags[@]} -eq 0 ] && flags=(-llcms2)
  # shellcheck disable=SC2086
  objects=()
  [[ " ${sources[$target]} " == *bmp_thumbnail.cpp* ]] && objects=("${simd_objects[@]}")
  "${cxx[@]}" "fuzz/$target.cpp" ${sources[$target]} "${objects[@]}" "${flags[@]}" -o "$build/$target" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

echo "Fuzzing each target for $seconds s"
# The targets that touch files work in here (memory); a run cut off cannot clean up itself.
MURALO_FUZZ_TMP=$(mktemp -d /dev/shm/muralo-fuzz-run-XXXXXX)
export MURALO_FUZZ_TMP
trap 'rm -rf "$MURALO_FUZZ_TMP"' EXIT
pids=()
for target in "${targets[@]}"; do
  # Absolute, because the path target works in a directory of its own.
  dir=$PWD/$out/$target
  mkdir -p "$dir/corpus"
  rm -f "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-*
  dict=()
  [ -n "${dicts[$target]:-}" ] && dict=(-dict="$PWD/${dicts[$target]}")
  (
    start=$SECONDS
    # A run over its time is cut off: libFuzzer checks its clock only between inputs.
    code=0
    timeout --signal=INT $((seconds + 60)) "$build/$target" "${dict[@]}" \
      -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$dir/" "$dir/corpus" "$PWD/fuzz/corpus/${target%_fuzz}" \
      >"$dir/log.txt" 2>&1 || code=$?
    echo $((SECONDS - start)) >"$dir/seconds"
    exit $code
  ) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

printf '\n%-20s %14s %8s %9s\n' target runs seconds findings
for target in "${targets[@]}"; do
  dir=$out/$target
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log.txt" | tail -1)
  took=$(cat "$dir/seconds")
  findings=$(find "$dir" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
               -o -name 'oom-*' \) | wc -l)
  printf '%-20s %14s %8s %9s\n' "$target" "${runs:-?}" "${took:-?}" "$findings"
  [ "$findings" -eq 0 ] || status=1
done
[ $status -eq 0 ] || echo "A target failed; its log is fuzz-out/<target>/log.txt." >&2
exit $status
