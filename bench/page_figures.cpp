// One page of thumbnails four ways, in turn within each round.

#include "bench/page_figures.h"

#include "bench/process.h"
#include "bench/program.h"
#include "bench/timing.h"
#include "gallery/page.h"
#include "platform/forms/application.h"
#include "platform/forms/screen.h"
#include "ui/form1.h"

#include <QImage>
#include <QImageReader>

#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Thumbnail {
    int width;
    int height;
};

// The size of an image control of the page in pixels: 101 x 65 at 15 twips a pixel.
Thumbnail thumbnailSize()
{
    return {form1->Img[0].width() / Screen::twipsPerPixelX(),
            form1->Img[0].height() / Screen::twipsPerPixelY()};
}

// Reads a whole file into the buffer, which grows to the largest file once and is reused.
void readWhole(const std::string& path, std::vector<char>& buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0)
        throw std::runtime_error("cannot read " + path);
    const size_t size = size_t(status.st_size);
    if (buffer.size() < size)
        buffer.resize(size);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer.data() + got, size - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    if (got != size)
        throw std::runtime_error("short read of " + path);
}

// The plain way: decode to full size, then scale smoothly to the control's size.
void plainThumbnail(const std::string& path, Thumbnail size)
{
    QImageReader reader(QString::fromStdString(path));
    const QImage full = reader.read();
    if (full.isNull())
        throw std::runtime_error("Qt cannot read " + path);
    const QImage small =
        full.scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (small.width() != size.width)
        throw std::runtime_error("Qt's scale failed for " + path);
}

// feh's montage of thumbnails at the control's size, written to a file and not shown.
std::vector<std::string> fehArguments(const std::string& feh, const std::vector<std::string>& files,
                                      const std::string& output, Thumbnail size)
{
    std::vector<std::string> argv = {feh,
                                     "--thumbnails",
                                     "--output-only",
                                     output,
                                     "--thumb-width",
                                     std::to_string(size.width),
                                     "--thumb-height",
                                     std::to_string(size.height),
                                     "--ignore-aspect",
                                     "--index-info",
                                     "",
                                     "--limit-width",
                                     std::to_string(size.width * 6)};
    argv.insert(argv.end(), files.begin(), files.end());
    return argv;
}

} // namespace

// The program shows the directory first, so that every round reloads the same page.
PageFigures MeasurePage(const std::string& directory, const std::vector<std::string>& files,
                        const std::string& fehOutput, int rounds)
{
    ShowDirectory(directory);
    const Thumbnail size = thumbnailSize();
    std::vector<char> buffer;
    std::vector<std::function<void()>> contenders = {
        [] {
            ShowPage();
        },
        [&] {
            for (const std::string& path : files)
                readWhole(path, buffer);
        },
        [&] {
            for (const std::string& path : files)
                plainThumbnail(path, size);
        },
    };
    const std::optional<std::string> feh = FindProgram("feh");
    if (feh) {
        const std::vector<std::string> argv = fehArguments(*feh, files, fehOutput, size);
        contenders.push_back([argv] {
            if (!RunQuietly(argv))
                throw std::runtime_error("feh failed");
        });
    }
    const std::vector<double> medians = RoundRobinMedians(contenders, rounds);
    DoEvents();
    PageFigures figures{medians[0], medians[1], medians[2], std::nullopt};
    if (feh)
        figures.feh = medians[3];
    return figures;
}
