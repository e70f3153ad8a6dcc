// Plasma's desktop script for the wallpaper, and the URL and string literal that carry the
// path into it.

#include "platform/desktop/plasma_script.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>

#include <cstdio>

namespace {

// Plasma's image wallpaper takes the fill modes of a QtQuick Image.
constexpr int kFillModePad = 6;
constexpr int kFillModeTile = 3;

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

std::string colourText(uint32_t colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", unsigned(colour & 0xFFFFFF));
    return text;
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

// Every desktop (one per screen and activity) gets the same picture; the colour shows around
// a centred picture that is smaller than the screen. The script prints what each desktop's
// configuration holds afterwards, as a JSON array, so that a desktop that kept its old picture
// shows.
std::string PlasmaWallpaperScript(std::string_view fileUrl, Placement placement, uint32_t colour)
{
    int fillMode = placement == Placement::Tile ? kFillModeTile : kFillModePad;
    return "var image = " + JavaScriptStringLiteral(fileUrl) +
        ";\n"
        "var all = desktops();\n"
        "var shown = [];\n"
        "for (var i = 0; i < all.length; ++i) {\n"
        "    var d = all[i];\n"
        "    d.wallpaperPlugin = \"org.kde.image\";\n"
        "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
        "    d.writeConfig(\"Image\", image);\n"
        "    d.writeConfig(\"FillMode\", " +
        std::to_string(fillMode) +
        ");\n"
        "    d.writeConfig(\"Color\", \"" +
        colourText(colour) +
        "\");\n"
        "    shown.push(String(d.readConfig(\"Image\")));\n"
        "}\n"
        "print(JSON.stringify(shown));\n";
}

// The shell hands back what the script printed, possibly followed by a line end.
bool PlasmaScriptShows(std::string_view output, std::string_view fileUrl)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(output.data(), qsizetype(output.size())).trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() ||
        document.array().isEmpty())
        return false;
    QString wanted = QString::fromUtf8(fileUrl.data(), qsizetype(fileUrl.size()));
    for (const QJsonValue& image : document.array()) {
        if (!image.isString() || image.toString() != wanted)
            return false;
    }
    return true;
}
