// Plasma's desktop script for the wallpaper, and the URL and string literal that carry the
// path into it.

#include "platform/desktop/plasma_script.h"

#include "platform/desktop/backend.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>

#include <vector>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~';
}

void appendHexByte(std::string& out, unsigned char c)
{
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0xF];
}

// \u followed by four hex digits.
void appendUnicodeEscape(std::string& out, unsigned code)
{
    out += "\\u";
    for (int shift : {12, 8, 4, 0})
        out += kHexDigits[(code >> shift) & 0xF];
}

// U+2028 and U+2029 end a line in JavaScript; in UTF-8 they are E2 80 A8 and E2 80 A9.
bool isLineSeparatorAt(std::string_view text, size_t i)
{
    return i + 2 < text.size() && (unsigned char)text[i] == 0xE2 &&
        (unsigned char)text[i + 1] == 0x80 &&
        ((unsigned char)text[i + 2] == 0xA8 || (unsigned char)text[i + 2] == 0xA9);
}

}  // namespace

// The URL Plasma's image wallpaper reads back into a local file.
std::string FileUrl(std::string_view linuxPath)
{
    std::string url = "file://";
    for (unsigned char c : linuxPath) {
        if (isUnreserved(c) || c == '/') {
            url += char(c);
        } else {
            url += '%';
            appendHexByte(url, c);
        }
    }
    return url;
}

// Bytes from 0x80 up pass unchanged except the two line separators: the script travels as
// UTF-8, and no other character outside ASCII means anything inside a string literal.
std::string JavaScriptStringLiteral(std::string_view utf8)
{
    std::string literal = "\"";
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = (unsigned char)utf8[i];
        if (isLineSeparatorAt(utf8, i)) {
            appendUnicodeEscape(literal, (unsigned char)utf8[i + 2] == 0xA8 ? 0x2028 : 0x2029);
            i += 2;
        } else if (c == '\\' || c == '"' || c == '\'') {
            literal += '\\';
            literal += char(c);
        } else if (c == '\n') {
            literal += "\\n";
        } else if (c == '\r') {
            literal += "\\r";
        } else if (c == '\t') {
            literal += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            appendUnicodeEscape(literal, c);
        } else {
            literal += char(c);
        }
    }
    return literal + "\"";
}

// Plasma's image wallpaper takes the fill modes of a QtQuick Image: Stretch 0,
// PreserveAspectFit 1, PreserveAspectCrop 2, Tile 3, Pad 6 (natural size, centred).
int PlasmaFillMode(Placement placement)
{
    switch (placement) {
    case Placement::Centre:
        return 6;
    case Placement::Tile:
        return 3;
    case Placement::Stretch:
    case Placement::Span:
        return 0;
    case Placement::Fit:
        return 1;
    case Placement::Fill:
        return 2;
    }
    return 6;
}

// Each desktop takes the first picture for its screen, matched by the screen's geometry, or
// the one for every desktop. The colour shows around a centred or fitted picture, not a
// blurred copy of it. The script prints what each desktop it changed holds afterwards, so that
// a desktop that kept its old picture shows.
std::string PlasmaWallpaperScript(std::span<const PlasmaPicture> pictures, uint32_t colour)
{
    std::string script = "var pictures = [\n";
    for (const PlasmaPicture& picture : pictures) {
        script += "    {image: ";
        script += JavaScriptStringLiteral(picture.fileUrl);
        script += ", fillMode: ";
        script += std::to_string(picture.fillMode);
        script += ", screen: ";
        if (picture.screen) {
            const PixelRect& r = *picture.screen;
            script += "[";
            script += std::to_string(r.left);
            for (int64_t value : {r.top, r.width, r.height}) {
                script += ", ";
                script += std::to_string(value);
            }
            script += "]";
        } else {
            script += "null";
        }
        script += "},\n";
    }
    script += R"(];
function pictureOf(d) {
    var g = screenGeometry(d.screen);
    for (var k = 0; k < pictures.length; ++k) {
        var s = pictures[k].screen;
        if (!s || (g && g.x == s[0] && g.y == s[1] && g.width == s[2] && g.height == s[3]))
            return k;
    }
    return -1;
}
var all = desktops();
var shown = [];
for (var i = 0; i < all.length; ++i) {
    var d = all[i];
    var k = pictureOf(d);
    if (k < 0)
        continue;
    d.wallpaperPlugin = "org.kde.image";
    d.currentConfigGroup = ["Wallpaper", "org.kde.image", "General"];
    d.writeConfig("Image", pictures[k].image);
    d.writeConfig("FillMode", pictures[k].fillMode);
    d.writeConfig("Color", ")";
    script += ColourText(colour);
    script += R"(");
    d.writeConfig("Blur", false);
    shown.push({picture: k, image: String(d.readConfig("Image")),
                fillMode: Number(d.readConfig("FillMode"))});
}
print(JSON.stringify(shown));
)";
    return script;
}

// The shell hands back what the script printed, possibly followed by a line end.
bool PlasmaScriptShows(std::string_view output, std::span<const PlasmaPicture> pictures)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(output.data(), qsizetype(output.size())).trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() ||
        document.array().isEmpty())
        return false;
    std::vector<bool> reached(pictures.size(), false);
    for (const QJsonValue& value : document.array()) {
        QJsonObject desktop = value.toObject();
        int k = desktop.value(QStringLiteral("picture")).toInt(-1);
        if (k < 0 || size_t(k) >= pictures.size())
            return false;
        const PlasmaPicture& wanted = pictures[size_t(k)];
        if (desktop.value(QStringLiteral("image")).toString() !=
                QString::fromStdString(wanted.fileUrl) ||
            desktop.value(QStringLiteral("fillMode")).toInt(-1) != wanted.fillMode)
            return false;
        reached[size_t(k)] = true;
    }
    for (size_t k = 0; k < pictures.size(); ++k) {
        if (pictures[k].screen && !reached[k])
            return false;
    }
    return true;
}
