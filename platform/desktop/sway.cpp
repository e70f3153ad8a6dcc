// sway and the compositors that speak its IPC: `output NAME bg` over $SWAYSOCK, for each output
// the request changes, so that the others keep theirs. sway runs the file name of that command
// through wordexp, command substitution included, so it never sees the user's file name: it
// gets PNG copies under fixed names of ours.

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/backend.h"
#include "platform/desktop/output_copies.h"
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

// One command per output, in one message, so that sway redraws them together. The colour
// fills what the picture leaves free.
std::optional<std::string> backgroundCommands(const std::vector<OutputCopy>& copies,
                                              uint32_t colour)
{
    std::string commands;
    for (const OutputCopy& copy : copies) {
        if (!isPlainPath(copy.path))
            return std::nullopt;
        if (!commands.empty())
            commands += "; ";
        commands += "output " + copy.output + " bg \"" + copy.path + "\" " + copy.mode + " " +
            ColourText(colour);
    }
    return commands;
}

class SwayBackend final : public WallpaperBackend {
public:
    bool apply(const WallpaperRequest& request) override
    {
        const char* socket = std::getenv("SWAYSOCK");
        if (!socket || !*socket)
            return false;
        std::optional<std::vector<OutputCopy>> copies =
            WriteOutputCopies(request, OutputsWanted::Changed);
        std::optional<std::string> commands =
            copies ? backgroundCommands(*copies, request.desktopColour) : std::nullopt;
        return commands && RunSwayCommand(socket, *commands) == SwayAnswer::Success;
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
