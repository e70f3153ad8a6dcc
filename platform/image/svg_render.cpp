// SVG through Qt SVG, drawn straight at the size asked for: the natural size is the document's
// own (width and height, else its view box), a thumbnail is drawn at the thumbnail's size.
//
// A document is only drawn when it stands on its own: it may name no other file or address
// (links, images, styles, fonts outside it), its text is bounded, and so is what any entity of
// its document type expands to. A compressed document (.svgz) is bounded the same way once
// inflated.

#include "platform/image/codecs.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <zlib.h>

#include <cmath>

namespace {

// Wallpapers drawn as SVG are far smaller; this keeps a hostile one from costing much time.
constexpr size_t kMaxDocumentBytes = 8ull * 1024 * 1024;
constexpr int kEntityExpansionLimit = 4096;

// The document's text; a gzip stream is inflated, no further than the bound.
std::optional<QByteArray> documentText(std::span<const uint8_t> data)
{
    if (data.size() < 2 || data[0] != 0x1F || data[1] != 0x8B) {
        if (data.size() > kMaxDocumentBytes)
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    }
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray text;
    text.resize(
        qsizetype(std::min<size_t>(kMaxDocumentBytes, std::max<size_t>(data.size() * 4, 4096))));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(std::min<size_t>(data.size(), UINT32_MAX));
    int result = Z_OK;
    while (result == Z_OK) {
        if (stream.total_out == size_t(text.size())) {
            if (size_t(text.size()) >= kMaxDocumentBytes)
                break;
            text.resize(qsizetype(std::min<size_t>(kMaxDocumentBytes, size_t(text.size()) * 2)));
        }
        stream.next_out = reinterpret_cast<Bytef*>(text.data()) + stream.total_out;
        stream.avail_out = uInt(size_t(text.size()) - stream.total_out);
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const size_t length = stream.total_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    text.resize(qsizetype(length));
    return text;
}

// Whether every url(...) in the text points inside the document ("#id").
bool urlsStayInside(QStringView text)
{
    for (qsizetype at = text.indexOf(u"url(", 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(u"url(", at + 4, Qt::CaseInsensitive)) {
        QStringView rest = text.mid(at + 4).trimmed();
        if (!rest.isEmpty() && (rest.front() == u'"' || rest.front() == u'\''))
            rest = rest.mid(1).trimmed();
        if (rest.isEmpty() || rest.front() != u'#')
            return false;
    }
    return !text.contains(u"@import", Qt::CaseInsensitive);
}

bool hrefStaysInside(QStringView value)
{
    const QStringView target = value.trimmed();
    return target.startsWith(u'#') || target.startsWith(u"data:", Qt::CaseInsensitive);
}

// Reads the whole document once: well formed, entities bounded, nothing from outside.
bool standsAlone(const QByteArray& text)
{
    QXmlStreamReader reader(text);
    reader.setEntityExpansionLimit(kEntityExpansionLimit);
    bool inStyle = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            for (const QXmlStreamEntityDeclaration& entity : reader.entityDeclarations())
                if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                    return false;
            break;
        case QXmlStreamReader::StartElement:
            inStyle = reader.name() == u"style";
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                if (attribute.name() == u"href" && !hrefStaysInside(attribute.value()))
                    return false;
                if (!urlsStayInside(attribute.value()))
                    return false;
            }
            break;
        case QXmlStreamReader::Characters:
            if (inStyle && !urlsStayInside(reader.text()))
                return false;
            break;
        case QXmlStreamReader::EndElement:
            inStyle = false;
            break;
        case QXmlStreamReader::ProcessingInstruction:
            // A style sheet brought in by <?xml-stylesheet?> comes from outside.
            if (reader.processingInstructionTarget() == u"xml-stylesheet")
                return false;
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

// A renderer that never starts an animation timer: it may be made on any thread.
struct Document {
    QSvgRenderer renderer;
    ImageSize size;
};

std::unique_ptr<Document> load(std::span<const uint8_t> data)
{
    // Text is drawn through Qt's font database, which exists only with a GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    const std::optional<QByteArray> text = documentText(data);
    if (!text || !standsAlone(*text))
        return nullptr;
    auto document = std::make_unique<Document>();
    document->renderer.setFramesPerSecond(0);
    if (!document->renderer.load(*text) || !document->renderer.isValid())
        return nullptr;
    QSizeF size = document->renderer.defaultSize();
    if (size.isEmpty())
        size = document->renderer.viewBoxF().size();
    const double width = std::ceil(size.width()), height = std::ceil(size.height());
    if (!(width >= 1 && height >= 1 && width <= INT32_MAX && height <= INT32_MAX) ||
        !IsDecodableSize(uint64_t(width), uint64_t(height)))
        return nullptr;
    document->size = {int(width), int(height)};
    return document;
}

}  // namespace

std::optional<ImageSize> ProbeSvg(std::span<const uint8_t> data)
{
    const std::unique_ptr<Document> document = load(data);
    if (!document)
        return std::nullopt;
    return document->size;
}

// Drawn over the background, the whole document stretched to the size, as a bitmap would be.
std::optional<Bitmap> DecodeSvg(std::span<const uint8_t> data, const DecodeGoal& goal)
{
    const std::unique_ptr<Document> document = load(data);
    if (!document)
        return std::nullopt;
    Bitmap picture;
    picture.width = goal.thumbnail() ? goal.width : document->size.width;
    picture.height = goal.thumbnail() ? goal.height : document->size.height;
    picture.pixels.assign(size_t(picture.width) * size_t(picture.height),
                          goal.background | 0xFF000000u);
    {
        QImage canvas(reinterpret_cast<uchar*>(picture.pixels.data()), picture.width,
                      picture.height, qsizetype(picture.width) * 4,
                      QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        document->renderer.render(&painter, QRectF(0, 0, picture.width, picture.height));
    }
    return picture;
}
