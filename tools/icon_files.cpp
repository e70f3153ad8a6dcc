// The icon files.

#include "tools/icon_files.h"

#include "platform/icon.h"
#include "tools/bmp_writer.h"
#include "tools/indexed_bitmap.h"

// Encodes the 32-pixel icon.
std::vector<uint8_t> EncodeWindowIconBmp()
{
    const IndexedBitmap icon = SnapToPalette(DrawProgramIcon(kProgramIconSize), kVgaColours);
    return *EncodeBmp(icon, PaletteFormat::Bits4);
}

// Names a theme icon's file.
std::string ThemeIconPath(int size)
{
    const std::string side = std::to_string(size);
    return "icons/hicolor/" + side + "x" + side + "/apps/muralo.png";
}
