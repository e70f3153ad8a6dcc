// The JXL decoder: probe and decode agree, pictures and thumbnails are well formed, the
// thumbnail is the whole picture averaged to the bit; the file and memory entry points agree.

#include "fuzz/picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return picturefuzz::run(data, size, ImageFormat::Jxl, ProbeJxl, DecodeJxl, true);
}
