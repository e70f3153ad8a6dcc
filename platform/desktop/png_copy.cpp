// The wallpaper's PNG copy, written through QImage and QSaveFile.

#include "platform/desktop/png_copy.h"

#include <QImage>
#include <QSaveFile>
#include <QString>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix_file.h"
#include "platform/windir.h"

namespace {

constexpr char kRuntimeFolder[] = "muralo";
constexpr mode_t kPrivateDirectoryMode = 0700;

// The runtime directory is the user's own and goes with the session, which suits a file that
// only this session's desktop reads. A relative one is invalid by the XDG rules.
std::optional<std::string> runtimeDirectory()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/' || !IsDirectory(runtime))
        return std::nullopt;
    return std::string(runtime) + "/" + kRuntimeFolder;
}

std::optional<std::string> copyDirectory()
{
    if (std::optional<std::string> runtime = runtimeDirectory())
        return runtime;
    std::string windows = WindowsDirectoryPath();
    return IsDirectory(windows) ? std::optional(windows) : std::nullopt;
}

bool ensureDirectory(const std::string& path)
{
    return mkdir(path.c_str(), kPrivateDirectoryMode) == 0 ||
        (errno == EEXIST && IsDirectory(path));
}

}  // namespace

// PNG keeps every pixel as decoded; QSaveFile writes beside the old copy and renames it over.
std::optional<std::string> WriteWallpaperCopy(const Bitmap& picture, std::string_view name)
{
    std::optional<std::string> directory = copyDirectory();
    if (!directory || !ensureDirectory(*directory) || picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() < size_t(picture.width) * size_t(picture.height))
        return std::nullopt;
    // Format_RGB32 stores 0xFFRRGGBB words, the layout of Bitmap, so no pixel is converted.
    QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                 picture.height, qsizetype(picture.width) * 4, QImage::Format_RGB32);
    std::string path = *directory + "/" + std::string(name) + ".png";
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        return std::nullopt;
    return path;
}
