// SVG through librsvg, the library GNOME draws its own wallpapers with (SVG 1.1 with CSS,
// filters, blend modes and text), opened at the first such file (platform/opened_library.h).
// The natural size is the document's own (width and height, else its view box); a thumbnail is
// drawn straight at the thumbnail's size, the document stretched to it as rsvg-convert -w -h
// stretches it.
//
// A document is only drawn when it stands on its own: it may name no other file or address
// (links, images, styles, fonts outside it), its text is bounded, and so is what any entity of
// its document type expands to. A compressed document (.svgz) is bounded the same way once
// inflated. librsvg is given no base address besides, so that it resolves no reference to a
// file or address itself (data: addresses aside) even where the check above missed one.

#include "platform/image/codecs.h"

#include "platform/opened_library.h"

// GLib's headers before Qt's, whose "signals" keyword would stand for a field of theirs.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <zlib.h>

#include <cmath>
#include <memory>

namespace {

#define MURALO_RSVG_FUNCTIONS(X)                                                                   \
    X(rsvg_handle_new_from_data)                                                                   \
    X(rsvg_handle_get_intrinsic_size_in_pixels)                                                    \
    X(rsvg_handle_get_intrinsic_dimensions)                                                        \
    X(rsvg_handle_render_document)                                                                 \
    X(g_object_unref)                                                                              \
    X(g_error_free)                                                                                \
    X(cairo_image_surface_create_for_data)                                                         \
    X(cairo_surface_status)                                                                        \
    X(cairo_surface_flush)                                                                         \
    X(cairo_surface_destroy)                                                                       \
    X(cairo_create)                                                                                \
    X(cairo_translate)                                                                             \
    X(cairo_scale)                                                                                 \
    X(cairo_destroy)

MURALO_OPENED_FUNCTIONS(RsvgFunctions, MURALO_RSVG_FUNCTIONS);

constinit OpenedLibrary<RsvgFunctions> librsvg(OpenedLibraryId::Rsvg, MURALO_RSVG_SONAME);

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

// A parsed document and its size in pixels.
struct Document {
    const RsvgFunctions* rsvg = nullptr;
    RsvgHandle* handle = nullptr;
    double width = 0;
    double height = 0;
    ImageSize size;

    ~Document()
    {
        if (handle)
            rsvg->g_object_unref(handle);
    }
};

// Its size from its width and height, else from its view box.
bool measure(Document& document)
{
    const RsvgFunctions& rsvg = *document.rsvg;
    double width = 0, height = 0;
    if (!rsvg.rsvg_handle_get_intrinsic_size_in_pixels(document.handle, &width, &height)) {
        gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
        RsvgLength w{}, h{};
        RsvgRectangle viewBox{};
        rsvg.rsvg_handle_get_intrinsic_dimensions(document.handle, &hasWidth, &w, &hasHeight, &h,
                                                  &hasViewBox, &viewBox);
        if (!hasViewBox)
            return false;
        width = viewBox.width;
        height = viewBox.height;
    }
    const double w = std::ceil(width), h = std::ceil(height);
    if (!(w >= 1 && h >= 1 && w <= INT32_MAX && h <= INT32_MAX) ||
        !IsDecodableSize(uint64_t(w), uint64_t(h)))
        return false;
    document.width = width;
    document.height = height;
    document.size = {int(w), int(h)};
    return true;
}

std::unique_ptr<Document> load(std::span<const uint8_t> data)
{
    const RsvgFunctions* rsvg = librsvg.functions();
    if (!rsvg)
        return nullptr;
    const std::optional<QByteArray> text = documentText(data);
    if (!text || !standsAlone(*text))
        return nullptr;
    auto document = std::make_unique<Document>();
    document->rsvg = rsvg;
    GError* error = nullptr;
    document->handle = rsvg->rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(text->constData()), gsize(text->size()), &error);
    if (error)
        rsvg->g_error_free(error);
    if (!document->handle || !measure(*document))
        return nullptr;
    return document;
}

// Draws the part from (left, top) on of the document stretched to placedWidth x placedHeight
// over the pixels, which hold the background.
bool render(const Document& document, double placedWidth, double placedHeight, double left,
            double top, Bitmap& picture)
{
    const RsvgFunctions& rsvg = *document.rsvg;
    cairo_surface_t* surface = rsvg.cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(picture.pixels.data()), CAIRO_FORMAT_ARGB32, picture.width,
        picture.height, picture.width * 4);
    if (rsvg.cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        rsvg.cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = rsvg.cairo_create(surface);
    rsvg.cairo_translate(cr, -left, -top);
    rsvg.cairo_scale(cr, placedWidth / document.width, placedHeight / document.height);
    const RsvgRectangle viewport{0, 0, document.width, document.height};
    GError* error = nullptr;
    const bool drawn = rsvg.rsvg_handle_render_document(document.handle, cr, &viewport, &error);
    if (error)
        rsvg.g_error_free(error);
    rsvg.cairo_destroy(cr);
    rsvg.cairo_surface_flush(surface);
    rsvg.cairo_surface_destroy(surface);
    return drawn;
}

}  // namespace

std::optional<ImageSize> ProbeSvg(std::span<const uint8_t> data)
{
    const std::unique_ptr<Document> document = load(data);
    if (!document)
        return std::nullopt;
    return document->size;
}

// Drawn over the background, the whole document stretched to the size, as a bitmap would be;
// a part straight at its placed size, no more of it drawn than the part.
std::optional<Bitmap> DecodeSvg(std::span<const uint8_t> data, const DecodeGoal& goal)
{
    const std::unique_ptr<Document> document = load(data);
    if (!document)
        return std::nullopt;
    Bitmap picture;
    picture.width = goal.thumbnail() ? goal.width : document->size.width;
    picture.height = goal.thumbnail() ? goal.height : document->size.height;
    double placedWidth = picture.width, placedHeight = picture.height, left = 0, top = 0;
    if (goal.partOnly()) {
        picture.width = int(goal.part.width);
        picture.height = int(goal.part.height);
        placedWidth = double(goal.placedWidth);
        placedHeight = double(goal.placedHeight);
        left = double(goal.part.left);
        top = double(goal.part.top);
    }
    picture.pixels.assign(size_t(picture.width) * size_t(picture.height),
                          goal.background | 0xFF000000u);
    if (!render(*document, placedWidth, placedHeight, left, top, picture))
        return std::nullopt;
    if (goal.partOnly())
        return picture;
    return FinishDecode(std::move(picture), goal);
}
