// One copy per output, drawn through desktop_drawing.h.

#include "platform/desktop/output_copies.h"

#include <algorithm>
#include <span>

#include "platform/desktop/desktop_drawing.h"
#include "platform/desktop/png_copy.h"
#include "platform/forms/off_window_thread.h"

namespace {

const char* modeOf(Placement placement)
{
    switch (placement) {
    case Placement::Centre:
        return "center";
    case Placement::Tile:
        return "tile";
    case Placement::Stretch:
        return "stretch";
    case Placement::Fit:
        return "fit";
    case Placement::Fill:
    case Placement::Span:
        return "fill";
    }
    return "center";
}

// Letters, digits and - _ . as output names are ("HEADLESS-1", "DP-2"): safe in sway's command
// parser and in our file names alike.
bool isPlainName(const std::string& name)
{
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.';
    });
}

std::vector<MonitorWallpaper> wantedOutputs(const WallpaperRequest& request, OutputsWanted wanted)
{
    std::vector<MonitorWallpaper> outputs;
    for (const MonitorWallpaper& shown : request.monitors) {
        if (wanted == OutputsWanted::All || request.forEveryMonitor() ||
            shown.monitor.name == request.monitor)
            outputs.push_back(shown);
    }
    return outputs;
}

// Every layer is drawn over the whole desktop's box, so that a span is cut where it should be.
std::optional<std::vector<OutputCopy>> drawOutputCopies(const WallpaperRequest& request,
                                                        OutputsWanted wanted)
{
    const char* mode = modeOf(request.placement);
    if (request.monitors.empty()) {
        const std::optional<Bitmap> whole = request.picture.whole();
        std::optional<std::string> copy = whole ? WriteWallpaperCopy(*whole) : std::nullopt;
        if (!copy)
            return std::nullopt;
        return std::vector<OutputCopy>{{"*", *copy, mode}};
    }
    std::vector<MonitorWallpaper> outputs = wantedOutputs(request, wanted);
    if (outputs.empty() ||
        !std::ranges::all_of(outputs, [](const auto& o) { return isPlainName(o.monitor.name); }))
        return std::nullopt;
    const PixelRect desktop = BoundingBoxOf(request.monitors);
    std::vector<OutputCopy> copies;
    for (const MonitorWallpaper& output : outputs) {
        const std::optional<std::vector<MonitorLayer>> layers =
            DrawMonitorLayers(request, std::span(&output, 1), desktop);
        std::optional<std::string> copy = layers
            ? WriteWallpaperCopy(layers->front().pixels, "wallpaper-" + output.monitor.name)
            : std::nullopt;
        if (!copy)
            return std::nullopt;
        copies.push_back({output.monitor.name, *copy, mode});
    }
    return copies;
}

}  // namespace

// Drawn and encoded off the window's thread, which repaints the program's windows meanwhile.
std::optional<std::vector<OutputCopy>> WriteOutputCopies(const WallpaperRequest& request,
                                                         OutputsWanted wanted)
{
    std::optional<std::vector<OutputCopy>> copies;
    RunOffWindowThread([&] { copies = drawOutputCopies(request, wanted); });
    return copies;
}
