// The HEIF decoder: probe and decode agree, pictures and thumbnails are well formed; the file
// and memory entry points agree. A thumbnail may come from the file's own, so it is not held to
// the whole picture averaged.

#include "fuzz/picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return picturefuzz::run(data, size, ImageFormat::Heif, ProbeHeif, DecodeHeif, false);
}
