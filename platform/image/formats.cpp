// Recognising picture formats by their signatures, and the extensions the file list takes.

#include "platform/image/formats.h"

#include <array>
#include <cstring>
#include <initializer_list>

namespace {

constexpr std::array<std::string_view, 16> kExtensions = {
    "bmp",  "dib",  "jpg",  "jpeg", "jpe",  "png", "webp", "jxl",
    "avif", "heic", "heif", "svg",  "svgz", "gif", "tif",  "tiff"};

bool startsWith(std::span<const uint8_t> bytes, std::string_view signature, size_t at = 0)
{
    return bytes.size() >= at + signature.size() &&
        std::memcmp(bytes.data() + at, signature.data(), signature.size()) == 0;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool endsWithCaseBlind(std::string_view name, std::string_view extension)
{
    if (name.size() < extension.size() + 1 || name[name.size() - extension.size() - 1] != '.')
        return false;
    const std::string_view tail = name.substr(name.size() - extension.size());
    for (size_t i = 0; i < extension.size(); ++i)
        if (lowerAscii(tail[i]) != extension[i])
            return false;
    return true;
}

// An ISO base media file (AVIF, HEIF) names its brands in the ftyp box, the major brand and
// the compatible ones: whether one of them is among these.
bool hasBrand(std::span<const uint8_t> head, std::initializer_list<std::string_view> brands)
{
    if (!startsWith(head, "ftyp", 4) || head.size() < 16)
        return false;
    const uint32_t boxSize = uint32_t(head[0]) << 24 | uint32_t(head[1]) << 16 |
        uint32_t(head[2]) << 8 | uint32_t(head[3]);
    const size_t end = std::min<size_t>(boxSize, head.size());
    for (size_t at = 8; at + 4 <= end; at += 4) {
        if (at == 12)
            continue;  // the minor version
        for (std::string_view brand : brands)
            if (startsWith(head, brand, at))
                return true;
    }
    return false;
}

// AVIF pictures say "avif" or, for sequences, "avis".
bool isAvif(std::span<const uint8_t> head)
{
    return hasBrand(head, {"avif", "avis"});
}

// HEVC-coded HEIF (HEIC) says "heic", "heix" and the like; a file of the general image brand
// "mif1" without an AVIF brand is HEIF too, which libheif reads whatever its codec.
bool isHeif(std::span<const uint8_t> head)
{
    return hasBrand(head, {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"});
}

bool isXmlSpace(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The length of the XML declaration, processing instruction, comment or document type at the
// front of the text; npos when it is none of them or does not end within the text.
size_t prologItemLength(std::string_view text)
{
    constexpr size_t npos = std::string_view::npos;
    auto through = [&](std::string_view close, size_t from) {
        const size_t at = text.find(close, from);
        return at == npos ? npos : at + close.size();
    };
    if (text.starts_with("<?"))
        return through("?>", 2);
    if (text.starts_with("<!--"))
        return through("-->", 4);
    if (!text.starts_with("<!DOCTYPE"))
        return npos;
    // A document type with an internal subset ends with "]>".
    const size_t bracket = text.find('['), end = text.find('>');
    if (bracket < end) {
        const size_t subsetEnd = text.find(']', bracket);
        return subsetEnd == npos ? npos : through(">", subsetEnd);
    }
    return end == npos ? npos : end + 1;
}

// An SVG document is XML whose root element is svg: after an optional byte-order mark, the
// prolog (XML declaration, comments, processing instructions, a document type) may come first.
bool isSvg(std::span<const uint8_t> head)
{
    std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (true) {
        while (!text.empty() && isXmlSpace(uint8_t(text.front())))
            text.remove_prefix(1);
        if (text.starts_with("<svg"))
            return text.size() > 4 &&
                (isXmlSpace(uint8_t(text[4])) || text[4] == '>' || text[4] == '/');
        const size_t length = prologItemLength(text);
        if (length == std::string_view::npos)
            return false;
        text.remove_prefix(length);
    }
}

}  // namespace

// Signatures first; SVG, a text format, last.
ImageFormat RecogniseImageFormat(std::span<const uint8_t> head)
{
    // An OS/2 bitmap array names its first bitmap's type after its own header.
    if (startsWith(head, "BM") || (startsWith(head, "BA") && startsWith(head, "BM", 14)))
        return ImageFormat::Bmp;
    if (startsWith(head, "\xFF\xD8\xFF"))
        return ImageFormat::Jpeg;
    if (startsWith(head, "\x89PNG\r\n\x1A\n"))
        return ImageFormat::Png;
    if (startsWith(head, "RIFF") && startsWith(head, "WEBP", 8))
        return ImageFormat::Webp;
    if (startsWith(head, "\xFF\x0A") ||
        startsWith(head, std::string_view("\x00\x00\x00\x0CJXL \x0D\x0A\x87\x0A", 12)))
        return ImageFormat::Jxl;
    if (isAvif(head))
        return ImageFormat::Avif;
    if (isHeif(head))
        return ImageFormat::Heif;
    if (startsWith(head, "GIF87a") || startsWith(head, "GIF89a"))
        return ImageFormat::Gif;
    if (startsWith(head, std::string_view("II*\0", 4)) ||
        startsWith(head, std::string_view("MM\0*", 4)))
        return ImageFormat::Tiff;
    if (startsWith(head, "\x1F\x8B") || isSvg(head))
        return ImageFormat::Svg;
    return ImageFormat::Unknown;
}

std::span<const std::string_view> PictureExtensions()
{
    return kExtensions;
}

bool IsBitmapFileName(std::string_view name)
{
    return endsWithCaseBlind(name, "bmp");
}

bool IsPictureFileName(std::string_view name)
{
    for (std::string_view extension : kExtensions)
        if (endsWithCaseBlind(name, extension))
            return true;
    return false;
}
