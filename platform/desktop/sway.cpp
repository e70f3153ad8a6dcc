// sway and the compositors that speak its IPC: `output * bg` over $SWAYSOCK. sway runs the
// file name of that command through wordexp, command substitution included, so it never sees
// the user's file name: it gets a PNG copy under a fixed name of ours.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop/backend.h"
#include "platform/desktop/png_copy.h"
#include "platform/desktop/sway_ipc.h"

namespace {

bool isPlainPathCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
        c == '.' || c == '_' || c == '-' || c == '+' || c == '@' || c == '%';
}

// Our copy's directory comes from the environment, so even its path is checked: only
// characters that neither sway's command parser (quotes, ';', ',') nor wordexp (blanks, '$',
// '`', globs, '~') give a meaning to.
bool isPlainPath(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return false;
    for (char c : path) {
        if (!isPlainPathCharacter(c))
            return false;
    }
    return true;
}

std::string colourText(uint32_t colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", unsigned(colour & 0xFFFFFF));
    return text;
}

// The colour fills what a centred picture leaves free on each output.
std::string backgroundCommand(const std::string& copy, const WallpaperRequest& request)
{
    const char* mode = request.placement == Placement::Tile ? "tile" : "center";
    return "output * bg \"" + copy + "\" " + mode + " " + colourText(request.desktopColour);
}

class SwayBackend final : public WallpaperBackend {
public:
    bool apply(const WallpaperRequest& request) override
    {
        const char* socket = std::getenv("SWAYSOCK");
        if (!socket || !*socket)
            return false;
        std::optional<std::string> copy = WriteWallpaperCopy(request.picture);
        if (!copy || !isPlainPath(*copy))
            return false;
        return RunSwayCommand(socket, backgroundCommand(*copy, request)) == SwayAnswer::Success;
    }

    // sway forgets its outputs' backgrounds with the session; only its config file keeps one.
    bool keepsWallpaperAcrossLogins() const override { return false; }
};

}  // namespace

// The one sway backend.
WallpaperBackend& SwayWallpaperBackend()
{
    static SwayBackend backend;
    return backend;
}
