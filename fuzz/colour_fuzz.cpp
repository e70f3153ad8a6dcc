// The colour conversion: any bytes as an embedded profile, and any code points and PNG gamma,
// either refuse to convert or convert a row, never touching alpha nor reading or writing past
// the row. The first bytes choose the code points, the gamma and whether the rest is a profile.

#include "fuzz/fuzz_support.h"
#include "platform/image/colour.h"

#include <cstring>
#include <vector>

using fuzzsupport::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    ColourDescription description;
    description.primaries = data[0] % 24;
    description.transfer = data[1] % 24;
    description.gamma = data[2] & 1 ? uint32_t(data[2]) * 1000 : 0;
    if (data[3] & 1)
        description.icc.assign(data + 4, data + size);
    else if (data[3] & 2)
        for (int i = 0; i < 8 && size_t(4 + i) < size; ++i)
            description.chromaticities[i] = data[4 + i] / 255.0;
    std::vector<uint8_t> row(4 * 61);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = uint8_t(i * 13);
    const std::vector<uint8_t> before = row;
    for (ColourLayout layout : {ColourLayout::Rgba, ColourLayout::PixelWords}) {
        const ColourConversion conversion(description, layout);
        row = before;
        conversion.convertRow(row.data(), 61);
        for (size_t i = 3; i < row.size(); i += 4)
            require(row[i] == before[i], "alpha is left as it is");
        if (!conversion.converts())
            require(row == before, "a conversion that converts nothing changes nothing");
    }
    return 0;
}
