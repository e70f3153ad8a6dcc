// The recording backend: stands in for the desktop in the program's tests.

#include "platform/desktop/backend.h"
#include "platform/desktop/desktop_seams.h"

namespace {

struct RecordingState {
    bool forced = false;
    bool failing = false;
    std::vector<RecordedWallpaper> records;
};

RecordingState& recordingState()
{
    static RecordingState state;
    return state;
}

// One pixel of the picture at its own size.
uint32_t probe(const PictureSource& picture, int x, int y)
{
    uint32_t pixel = 0;
    picture.draw(picture.width(), picture.height(), {x, y, 1, 1}, &pixel, 1);
    return pixel;
}

class RecordingBackend final : public WallpaperBackend {
public:
    bool apply(const WallpaperRequest& request) override
    {
        RecordingState& state = recordingState();
        if (state.failing)
            return false;
        const PictureSource& picture = request.picture;
        std::vector<std::pair<std::string, std::string>> monitors;
        for (const MonitorWallpaper& shown : request.monitors)
            monitors.emplace_back(shown.monitor.name, shown.linuxPath);
        state.records.push_back(
            {request.linuxPath, picture.width(), picture.height(), probe(picture, 0, 0),
             probe(picture, picture.width() / 2, picture.height() / 2), request.placement,
             request.desktopColour, request.monitor, std::move(monitors)});
        return true;
    }

    // Behaves like the bare X server, where only the WIN.INI record brings a picture back.
    bool keepsWallpaperAcrossLogins() const override { return false; }
};

}  // namespace

// The one recording backend.
WallpaperBackend& RecordingWallpaperBackend()
{
    static RecordingBackend backend;
    return backend;
}

// Whether the seam overrides the choice of backend.
bool RecordingWallpaperBackendForced()
{
    return recordingState().forced;
}

// Test seam: route every wallpaper to the recording backend.
void UseRecordingWallpaperBackendForTesting(bool on)
{
    recordingState().forced = on;
    recordingState().records.clear();
}

// Test seam: what the recording backend accepted.
const std::vector<RecordedWallpaper>& RecordedWallpapers()
{
    return recordingState().records;
}

// Test seam: forget what was recorded.
void ClearRecordedWallpapersForTesting()
{
    recordingState().records.clear();
}

// Test seam: make the recording backend refuse.
void FailWallpaperForTesting(bool on)
{
    recordingState().failing = on;
}
