// Pictures: a bitmap file whose headers were checked, decoded when a control needs it, or
// pixels made in memory; the loader that maps a DOS path, and the program's icon.

#include "platform/forms/picture.h"

#include "platform/image/bmp_format.h"
#include "platform/dospath.h"
#include "platform/icon.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <unistd.h>

struct Picture::Source {
    std::string linuxPath;
    int width = 0;
    int height = 0;
    std::shared_ptr<const Bitmap> bitmap;  // made in memory, or decoded from the file once
    bool undecodable = false;              // the file failed once and is not read again
};

namespace {

// The headers and palette of a bitmap file, checked against its size without reading the
// pixels: a page of thumbnails then reads each file once, straight into its thumbnail.
std::optional<BmpLayout> readLayout(const std::string& linuxPath)
{
    BmpFile file(linuxPath);
    if (!file.isOpen())
        return std::nullopt;
    std::vector<uint8_t> head(size_t(std::min<uint64_t>(file.size(), kBmpHeadBytes)));
    size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = ::pread(file.fd(), head.data() + got, head.size() - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        got += size_t(n);
    }
    return ParseBmpLayout(head, file.size());
}

const std::string kNoPath;

} // namespace

// Holds pixels made in memory; a null bitmap gives the empty picture.
Picture::Picture(std::shared_ptr<const Bitmap> bitmap, std::string linuxPath)
{
    if (!bitmap)
        return;
    source_ = std::make_shared<Source>();
    source_->linuxPath = std::move(linuxPath);
    source_->width = bitmap->width;
    source_->height = bitmap->height;
    source_->bitmap = std::move(bitmap);
}

// Holds a checked file.
Picture::Picture(std::shared_ptr<Source> source) : source_(std::move(source)) {}

// Width in pixels; 0 for the empty picture.
int Picture::width() const { return source_ ? source_->width : 0; }

// Height in pixels; 0 for the empty picture.
int Picture::height() const { return source_ ? source_->height : 0; }

// The file or the picture's origin; empty for the empty picture and pixels made in memory.
const std::string& Picture::linuxPath() const { return source_ ? source_->linuxPath : kNoPath; }

// Decodes the whole file the first time natural-size pixels are asked for.
const Bitmap* Picture::bitmap() const
{
    if (!source_)
        return nullptr;
    Source& source = *source_;
    if (!source.bitmap && !source.undecodable) {
        std::optional<Bitmap> decoded = LoadBmpFile(source.linuxPath);
        if (decoded)
            source.bitmap = std::make_shared<const Bitmap>(std::move(*decoded));
        else
            source.undecodable = true;
    }
    return source.bitmap.get();
}

// Pixels held are stretched; a file is read straight into the stretched size.
std::optional<Bitmap> Picture::stretched(int width, int height) const
{
    if (!source_ || source_->undecodable)
        return std::nullopt;
    if (source_->bitmap)
        return StretchAverage(*source_->bitmap, width, height);
    return LoadBmpThumbnail(source_->linuxPath, width, height);
}

// Maps a DOS path and checks the file's headers; the pixels wait for a control.
Picture LoadPicture(std::string_view dosPath)
{
    if (dosPath.empty())
        return {};
    std::optional<std::string> linuxPath = ToLinuxPath(dosPath);
    if (!linuxPath)
        return {};
    const std::optional<BmpLayout> layout = readLayout(*linuxPath);
    if (!layout)
        return {};
    auto source = std::make_shared<Picture::Source>();
    source->linuxPath = std::move(*linuxPath);
    source->width = layout->width;
    source->height = layout->height;
    return Picture(std::move(source));
}

// The empty picture, for clearing a control.
Picture LoadPicture() { return {}; }

// The window icon, drawn once and shared by every window.
Picture ProgramIcon()
{
    static const auto icon = std::make_shared<const Bitmap>(DrawProgramIcon(kProgramIconSize));
    return Picture(icon);
}
