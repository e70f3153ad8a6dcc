// The X11 root-pixmap backend against a real X server: an Xvfb of its own per test, started
// without a shell, read back through XCB.

#include "platform/desktop/backend.h"
#include "platform/image/placement.h"

#include <QImage>
#include <QString>
#include "randr_monitors.h"
#include "x_server.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Draws wallpapers with X11RootWallpaperBackend on an Xvfb and checks the pixels the server then
// holds. A typical test starts a server, which also sets DISPLAY for the backend, opens a Viewer
// on it, sets monitors if it needs them, applies a picture and reads back through the Viewer.
// Pictures come from pattern, whose pixels vary with their position, so a shifted or wrongly cut
// picture shows. Results are checked either at chosen probes or against a whole desktop computed
// by expectedDesktop. The Viewer has to stay open meanwhile, as it holds the monitors.
constexpr uint32_t kDesktopColour = 0xFF0A141E;  // 10 20 30

// XCB hands out replies allocated with malloc, so they must go back through free and not delete.
struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
// May be null: XCB returns no reply when a request fails, and the readers below test for that.
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

struct Rect {
    int x, y, width, height;
};

// What the test reads back: a connection of its own, which also holds the virtual monitors
// (the server drops them when their client goes).
class Viewer {
public:
    // xcb_connect gives back an object even when it cannot connect, so a test has to ask usable()
    // before anything else.
    explicit Viewer(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr))
    {
    }
    ~Viewer() { xcb_disconnect(connection_); }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    bool usable() const { return !xcb_connection_has_error(connection_); }
    xcb_connection_t* get() const { return connection_; }
    xcb_screen_t* screen() const
    {
        return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    }
    xcb_window_t root() const { return screen()->root; }

    xcb_atom_t atom(const char* name) const
    {
        // With 0 for only_if_exists the server creates the name if it is new, so XCB_NONE comes
        // back only when the request fails.
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    std::optional<xcb_pixmap_t> pixmapProperty(const char* name) const
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, root(), atom(name), XCB_ATOM_PIXMAP, 0, 1), nullptr));
        // A missing property comes back with type 0, so the type test covers it too. The length
        // must be 4 bytes, one pixmap id.
        if (!reply || reply->type != XCB_ATOM_PIXMAP ||
            xcb_get_property_value_length(reply.get()) != 4)
            return std::nullopt;
        return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
    }

    void setPixmapProperty(const char* name, xcb_pixmap_t pixmap) const
    {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root(), atom(name), XCB_ATOM_PIXMAP,
                            32, 1, &pixmap);
        sync();
    }

    Reply<xcb_get_geometry_reply_t> geometry(xcb_drawable_t drawable) const
    {
        // Also serves to ask whether a drawable still exists: for a freed pixmap the server
        // answers with an error and the result is null.
        return Reply<xcb_get_geometry_reply_t>(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, drawable), nullptr));
    }

    xcb_pixmap_t makePixmap() const
    {
        // Belongs to the viewer's connection. The tests only ask whether it survives, so its size
        // and contents do not matter.
        xcb_pixmap_t pixmap = xcb_generate_id(connection_);
        xcb_create_pixmap(connection_, screen()->root_depth, pixmap, root(), 8, 8);
        sync();
        return pixmap;
    }

    // One pixel of a drawable as 0xFFRRGGBB, widened from the root visual's channels.
    std::optional<uint32_t> pixel(xcb_drawable_t drawable, int x, int y) const
    {
        // Asks for a single pixel with all planes. A point outside the drawable or a freed
        // drawable gives an error and so no value.
        Reply<xcb_get_image_reply_t> image(
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable,
                                              int16_t(x), int16_t(y), 1, 1, ~0u),
                                nullptr));
        if (!image)
            return std::nullopt;
        const uint8_t* data = xcb_get_image_data(image.get());
        int bytes = bitsPerPixel() / 8;
        bool msbFirst = xcb_get_setup(connection_)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
        uint32_t value = 0;
        // The bytes follow the server's byte order, not this machine's. For two bytes 1F F8 with
        // the least significant first the shifts are 0 and 8, giving 0xF81F; with the most
        // significant first they are 8 and 0.
        for (int i = 0; i < bytes; ++i)
            value |= uint32_t(data[i]) << (8 * (msbFirst ? bytes - 1 - i : i));
        const xcb_visualtype_t* visual = rootVisual();
        // With masks 0xF800, 0x07E0 and 0x001F, the value 0xF81F has full red, no green and full
        // blue and becomes 0xFFFF00FF.
        return 0xFF000000 | widen(value, visual->red_mask) << 16 |
            widen(value, visual->green_mask) << 8 | widen(value, visual->blue_mask);
    }

    // The pixels of a drawable of a 24- or 32-bit visual as 0xFFRRGGBB, row after row.
    std::vector<uint32_t> image(xcb_drawable_t drawable, int width, int height) const
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < height; ++y) {
            Reply<xcb_get_image_reply_t> row(
                xcb_get_image_reply(connection_,
                                    xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable,
                                                  0, int16_t(y), uint16_t(width), 1, ~0u),
                                    nullptr));
            // An empty result stands for failure; firstDifference then reports 0 pixels read back
            // instead of comparing half a picture.
            if (!row || bitsPerPixel() != 32)
                return {};
            const uint32_t* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(row.get()));
            // The top byte of a pixel may hold anything in a 24-bit visual, so it is replaced by
            // FF to match the expected colours.
            for (int x = 0; x < width; ++x)
                pixels.push_back(0xFF000000 | (data[x] & 0xFFFFFF));
        }
        return pixels;
    }

    // How far a colour may come back off after passing through the narrowest channel.
    int tolerance() const
    {
        const xcb_visualtype_t* visual = rootVisual();
        int bits =
            std::min({__builtin_popcount(visual->red_mask), __builtin_popcount(visual->green_mask),
                      __builtin_popcount(visual->blue_mask)});
        // At 5 bits neighbouring values lie 255 / 31 = 8 apart, and (8 + 1) / 2 + 1 allows a
        // difference of 5: half a step and one for rounding. From 8 bits up the colour has to
        // match exactly.
        return bits >= 8 ? 0 : (255 / ((1 << bits) - 1) + 1) / 2 + 1;
    }

    // Splits the screen into monitors named Monitor0, Monitor1, ...
    bool setMonitors(const std::vector<Rect>& monitors) const
    {
        std::vector<RandrMonitor> named;
        for (size_t i = 0; i < monitors.size(); ++i)
            named.push_back({"Monitor" + std::to_string(i), monitors[i].x, monitors[i].y,
                             monitors[i].width, monitors[i].height});
        return SetRandrMonitors(connection_, root(), named);
    }

private:
    // Scales a channel to 0..255, rounding to nearest through the added half of the maximum. For
    // mask 0x001F the maximum is 31, so 16 becomes (4080 + 15) / 31 = 132 and 31 becomes 255. The
    // mask must not be 0, as counting its trailing zeros would be undefined.
    static uint32_t widen(uint32_t value, uint32_t mask)
    {
        uint32_t maximum = mask >> __builtin_ctz(mask);
        return (((value & mask) >> __builtin_ctz(mask)) * 255 + maximum / 2) / maximum;
    }

    // The screen names its visual only by id, so the colour masks have to be looked up among the
    // visuals listed under each depth.
    const xcb_visualtype_t* rootVisual() const
    {
        for (auto depths = xcb_screen_allowed_depths_iterator(screen()); depths.rem;
             xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == screen()->root_visual)
                    return visuals.data;
        return nullptr;
    }

    // Storage size of a pixel, which can be more than its depth: 24-bit pixels usually take 32
    // bits. Gives 0 if the server lists no format for the root depth.
    int bitsPerPixel() const
    {
        for (auto formats = xcb_setup_pixmap_formats_iterator(xcb_get_setup(connection_));
             formats.rem; xcb_format_next(&formats))
            if (formats.data->depth == screen()->root_depth)
                return formats.data->bits_per_pixel;
        return 0;
    }

    // XCB only queues requests. Waiting for the answer to a harmless question sends them and, as
    // the server works through one connection in order, proves they are done before the backend
    // looks through its own connection.
    void sync() const
    {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_;
};

// Pixels look random, so that a probe that lands on another pixel of the picture (or on a
// copy meant for another monitor) sees another colour, even through a 16-bit visual.
uint32_t patternPixel(int x, int y, uint32_t seed)
{
    // Unsigned arithmetic wraps on overflow, which the mixing relies on. The seed is added to y,
    // so row y of seed 2 equals row y + 1 of seed 1: the pictures are shifted copies, but the same
    // point differs.
    uint32_t mixed = uint32_t(x) * 2654435761u ^ (uint32_t(y) + seed) * 2246822519u;
    mixed ^= mixed >> 15;
    mixed *= 2654435761u;
    return 0xFF000000 | (mixed >> 8);
}

Bitmap pattern(int width, int height, uint32_t seed = 1)
{
    Bitmap picture{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(patternPixel(x, y, seed));
    return picture;
}

// Compares red, green and blue one by one, because a difference between whole values would mix the
// channels. The top byte is not looked at.
bool nearlyEqual(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {16, 8, 0}) {
        int difference = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (std::abs(difference) > tolerance)
            return false;
    }
    return true;
}

std::string hex(uint32_t colour)
{
    std::ostringstream out;
    out << std::hex << colour;
    return out.str();
}

// A point of the desktop and what must be there: the desktop colour, or one pixel of the
// picture.
struct Probe {
    int x, y;
    // Left out, these equal kDesktop, so a probe given only a point expects the desktop colour.
    // expectProbes looks at pictureX alone to decide.
    int pictureX = -1, pictureY = -1;
};
constexpr int kDesktop = -1;

struct RootCase {
    const char* name;
    const char* geometry;
    std::vector<Rect> monitors;  // empty: the server's own
    Placement placement;
    int pictureWidth, pictureHeight;
    std::vector<Probe> probes;
};

std::ostream& operator<<(std::ostream& out, const RootCase& row)
{
    return out << row.name;
}

// 30 x 20 centred on 320 x 240 starts at (145, 110).
const std::vector<Probe> kCentredProbes = {
    {0, 0, kDesktop},     {319, 239, kDesktop}, {144, 110, kDesktop},
    {145, 109, kDesktop}, {145, 110, 0, 0},     {174, 129, 29, 19},
    {160, 120, 15, 10},   {175, 129, kDesktop}, {174, 130, kDesktop},
};

// Probes pair a desktop point with the picture pixel due there. Tiled, both are remainders: (319,
// 239) over 30 x 20 gives (19, 19), and (320, 0) gives (20, 0) because tiling runs on over the
// monitor border. A 400 x 300 picture on 320 x 240 loses 40 columns and 30 rows at each side, so
// (0, 0) shows (40, 30). For the monitor at (160, 240) its offset is added: 160 + 145 = 305 and
// 240 + 110 = 350.
const RootCase kRootCases[] = {
    {"CentredTrueColour24", "320x240x24", {}, Placement::Centre, 30, 20, kCentredProbes},
    {"CentredHighColour16", "320x240x16", {}, Placement::Centre, 30, 20, kCentredProbes},
    {"CentredDeepColour30", "320x240x30", {}, Placement::Centre, 30, 20, kCentredProbes},
    {"TiledFromTopLeft",
     "320x240x24",
     {},
     Placement::Tile,
     30,
     20,
     {{0, 0, 0, 0}, {29, 19, 29, 19}, {30, 0, 0, 0}, {31, 21, 1, 1}, {319, 239, 19, 19}}},
    {"TiledOnTwoMonitorsIgnoresThem",
     "640x240x24",
     {{0, 0, 320, 240}, {320, 0, 320, 240}},
     Placement::Tile,
     30,
     20,
     {{320, 0, 20, 0}, {330, 20, 0, 0}}},
    // 17 MB of pixels: more than one put request holds, so the rows go in strips.
    {"TiledAcrossManyStrips",
     "2400x1800x24",
     {},
     Placement::Tile,
     30,
     20,
     {{0, 435, 0, 15},
      {1, 436, 1, 16},
      {1000, 872, 10, 12},
      {2399, 1799, 29, 19},
      {1234, 1309, 4, 9}}},
    {"LargerThanTheScreenShowsItsMiddle",
     "320x240x24",
     {},
     Placement::Centre,
     400,
     300,
     {{0, 0, 40, 30}, {319, 239, 359, 269}, {160, 120, 200, 150}}},
    // (320 - 30) / 2 on each half: 145 and 465.
    {"CentredOnEachMonitor",
     "640x240x24",
     {{0, 0, 320, 240}, {320, 0, 320, 240}},
     Placement::Centre,
     30,
     20,
     {{145, 110, 0, 0},
      {465, 110, 0, 0},
      {494, 129, 29, 19},
      {320, 120, kDesktop},
      {305, 120, kDesktop},
      {0, 0, kDesktop},
      {639, 239, kDesktop}}},
    // Each monitor shows the middle of the picture, cut at its own edge, not its neighbour's.
    {"WiderThanEachMonitorIsCutAtItsEdge",
     "640x240x24",
     {{0, 0, 320, 240}, {320, 0, 320, 240}},
     Placement::Centre,
     400,
     100,
     {{0, 70, 40, 0},
      {319, 70, 359, 0},
      {320, 70, 40, 0},
      {639, 169, 359, 99},
      {320, 69, kDesktop},
      {0, 170, kDesktop}}},
    {"MonitorsApartFromTheOrigin",
     "640x480x24",
     {{0, 0, 640, 240}, {160, 240, 320, 240}},
     Placement::Centre,
     30,
     20,
     {{305, 110, 0, 0}, {305, 350, 0, 0}, {160, 240, kDesktop}}},
};

class X11RootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the skip, because googletest runs TearDown even then, and TearDown would
        // otherwise unset DISPLAY for the tests that follow.
        const char* display = std::getenv("DISPLAY");
        savedDisplay_ = display ? std::optional<std::string>(display) : std::nullopt;
        if (!XvfbServer::executable())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    }
    void TearDown() override
    {
        server_.stop();
        if (savedDisplay_)
            setenv("DISPLAY", savedDisplay_->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    // Starts a server and points the backend at it through $DISPLAY.
    bool startServer(const std::string& geometry)
    {
        if (!server_.start(geometry))
            return false;
        setenv("DISPLAY", server_.display().c_str(), 1);
        return true;
    }

    static bool apply(const Bitmap& picture, Placement placement = Placement::Centre)
    {
        // A new backend for each call, so no object links one choice to the next; the earlier
        // pixmap has to be found through the server.
        return X11RootWallpaperBackend().apply(
            {picture, "/pictures/test.bmp", placement, kDesktopColour});
    }

    void expectProbes(const Viewer& viewer, xcb_drawable_t drawable, const Bitmap& picture,
                      const std::vector<Probe>& probes, const std::string& where)
    {
        for (const Probe& probe : probes) {
            uint32_t wanted = probe.pictureX == kDesktop
                ? kDesktopColour
                : picture.pixel(probe.pictureX, probe.pictureY);
            std::optional<uint32_t> got = viewer.pixel(drawable, probe.x, probe.y);
            // Ends only this helper and not the calling test, since a fatal assertion just returns
            // from the function it stands in.
            ASSERT_TRUE(got) << where << ": no pixel at " << probe.x << "," << probe.y;
            EXPECT_TRUE(nearlyEqual(*got, wanted, viewer.tolerance()))
                << where << " at (" << probe.x << ", " << probe.y << "): got " << hex(*got)
                << ", wanted " << hex(wanted);
        }
    }

    std::optional<std::string> savedDisplay_;
    XvfbServer server_;
};

// Where a placed picture lands on each monitor, from the placement geometry and the whole picture
// averaged into its rectangle.
struct ExpectedMonitor {
    Rect monitor;
    // Not owned: the picture has to live until expectedDesktop has run.
    const Bitmap* picture;
};

std::vector<uint32_t> expectedDesktop(int width, int height,
                                      const std::vector<ExpectedMonitor>& monitors,
                                      Placement placement)
{
    PixelRect box{0, 0, width, height};
    std::vector<uint32_t> desktop(size_t(width) * size_t(height), kDesktopColour);
    for (const ExpectedMonitor& m : monitors) {
        const PixelRect monitor{m.monitor.x, m.monitor.y, m.monitor.width, m.monitor.height};
        // Spanning places the picture over the whole desktop and then needs this monitor's share;
        // the others start from the monitor's size alone. Either way the rectangle is relative to
        // the monitor's corner and may begin before it or reach beyond it.
        const PixelRect placed = placement == Placement::Span
            ? SpanOnMonitor(m.picture->width, m.picture->height, box, monitor)
            : PlacePicture(m.picture->width, m.picture->height, monitor.width, monitor.height,
                           placement);
        // The picture is scaled whole and cut afterwards. For a left of -80 the loop starts at x =
        // 0 and reads column 80 of the scaled picture.
        const Bitmap whole = StretchAverage(*m.picture, int(placed.width), int(placed.height));
        for (int64_t y = std::max<int64_t>(0, placed.top);
             y < std::min(monitor.height, placed.top + placed.height); ++y)
            for (int64_t x = std::max<int64_t>(0, placed.left);
                 x < std::min(monitor.width, placed.left + placed.width); ++x)
                desktop[size_t((monitor.top + y) * width + monitor.left + x)] =
                    whole.pixel(int(x - placed.left), int(y - placed.top));
    }
    return desktop;
}

// Returns an empty text if both agree, otherwise the first differing point. With width 640, index
// 1285 is reported as 5,2.
std::string firstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& wanted,
                            int width)
{
    if (got.size() != wanted.size())
        return "read back " + std::to_string(got.size()) + " pixels";
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != wanted[i])
            return "at " + std::to_string(i % size_t(width)) + "," +
                std::to_string(i / size_t(width)) + ": " + hex(got[i]) + ", wanted " +
                hex(wanted[i]);
    }
    return "";
}

struct PlacementCase {
    const char* name;
    Placement placement;
    bool twoMonitors;
};

std::ostream& operator<<(std::ostream& out, const PlacementCase& row)
{
    return out << row.name;
}

// A 100 x 30 picture, of another shape than either monitor: 400 x 240 and 240 x 240 side by side.
const PlacementCase kPlacementCases[] = {
    {"StretchedOnOne", Placement::Stretch, false}, {"FittedOnOne", Placement::Fit, false},
    {"FilledOnOne", Placement::Fill, false},       {"SpannedOnOneIsFilled", Placement::Span, false},
    {"StretchedOnEach", Placement::Stretch, true}, {"FittedOnEach", Placement::Fit, true},
    {"FilledOnEach", Placement::Fill, true},       {"CentredOnEach", Placement::Centre, true},
    {"SpannedOverBoth", Placement::Span, true},
};

class X11RootPlacementTest : public X11RootTest,
                             public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(X11RootPlacementTest, EachMonitorShowsThePicturePlaced)
{
    const PlacementCase& row = GetParam();
    ASSERT_TRUE(startServer("640x240x24")) << "Xvfb did not start";
    Viewer viewer(server_.display());
    ASSERT_TRUE(viewer.usable());
    // Set by hand even for one monitor, so that the layout expected below is the one the server
    // reports.
    const std::vector<Rect> monitors = row.twoMonitors
        ? std::vector<Rect>{{0, 0, 400, 240}, {400, 0, 240, 240}}
        : std::vector<Rect>{{0, 0, 640, 240}};
    ASSERT_TRUE(viewer.setMonitors(monitors));
    const Bitmap picture = pattern(100, 30);
    ASSERT_TRUE(apply(picture, row.placement));

    std::vector<ExpectedMonitor> expected;
    for (const Rect& monitor : monitors)
        expected.push_back({monitor, &picture});
    // Comparing texts makes a failure print one pixel instead of all 153600.
    EXPECT_EQ(firstDifference(viewer.image(viewer.root(), 640, 240),
                              expectedDesktop(640, 240, expected, row.placement), 640),
              "");
}

INSTANTIATE_TEST_SUITE_P(Placements, X11RootPlacementTest, ::testing::ValuesIn(kPlacementCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The request names the monitor and what each shows: the second gets its own picture, the
// first keeps the one read from its file.
TEST_F(X11RootTest, OneMonitorGetsItsOwnPictureAndTheOtherKeepsItsOwn)
{
    ASSERT_TRUE(startServer("640x240x24")) << "Xvfb did not start";
    Viewer viewer(server_.display());
    ASSERT_TRUE(viewer.usable());
    ASSERT_TRUE(viewer.setMonitors({{0, 0, 400, 240}, {400, 0, 240, 240}}));
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char directory[] = "/tmp/muralo-x11-root-XXXXXX";
    ASSERT_TRUE(mkdtemp(directory));
    const std::string first = std::string(directory) + "/FIRST.PNG";
    const Bitmap kept = pattern(50, 60, 7);
    {
        // QImage uses the pixels in place without copying, and kept outlives it. A row is 50
        // pixels of 4 bytes, so 200 bytes.
        QImage image(reinterpret_cast<const uchar*>(kept.pixels.data()), 50, 60, 200,
                     QImage::Format_RGB32);
        // PNG keeps every pixel exactly, which the comparison without tolerance below needs.
        ASSERT_TRUE(image.save(QString::fromStdString(first), "PNG"));
    }
    const Bitmap own = pattern(100, 30, 8);
    const Monitor left{"Monitor0", {0, 0, 400, 240}, true};
    const Monitor right{"Monitor1", {400, 0, 240, 240}, false};
    // The test writes only FIRST.PNG to disk; the pixels for Monitor1 have to come from the
    // decoded picture in the request.
    WallpaperRequest request{own,
                             "/pictures/own.bmp",
                             Placement::Fill,
                             kDesktopColour,
                             "Monitor1",
                             {{left, first}, {right, "/pictures/own.bmp"}}};
    ASSERT_TRUE(X11RootWallpaperBackend().apply(request));
    std::filesystem::remove_all(directory);

    EXPECT_EQ(firstDifference(
                  viewer.image(viewer.root(), 640, 240),
                  expectedDesktop(640, 240, {{{0, 0, 400, 240}, &kept}, {{400, 0, 240, 240}, &own}},
                                  Placement::Fill),
                  640),
              "");
}

class X11RootCaseTest : public X11RootTest, public ::testing::WithParamInterface<RootCase> {};

TEST_P(X11RootCaseTest, DrawsTheDesktopIntoTheRootPixmapAndTheRootWindow)
{
    const RootCase& row = GetParam();
    ASSERT_TRUE(startServer(row.geometry)) << row.name << ": Xvfb did not start";
    Viewer viewer(server_.display());
    ASSERT_TRUE(viewer.usable()) << row.name;
    if (!row.monitors.empty()) {
        ASSERT_TRUE(viewer.setMonitors(row.monitors)) << row.name << ": RandR 1.5 monitors";
    }
    Bitmap picture = pattern(row.pictureWidth, row.pictureHeight);

    ASSERT_TRUE(apply(picture, row.placement)) << row.name;

    std::optional<xcb_pixmap_t> rootPixmap = viewer.pixmapProperty("_XROOTPMAP_ID");
    ASSERT_TRUE(rootPixmap) << row.name << ": _XROOTPMAP_ID";
    // The two atoms must name the same pixmap: as the foreign cases below show, that pairing marks
    // it as one the next choice may free.
    EXPECT_EQ(viewer.pixmapProperty("ESETROOT_PMAP_ID"), rootPixmap) << row.name;
    // The backend object is gone by now. A server frees a client's pixmaps when it disconnects
    // unless the client asked to have them kept, so an answer here shows that it did.
    auto geometry = viewer.geometry(*rootPixmap);
    ASSERT_TRUE(geometry) << row.name << ": the pixmap did not outlive the backend's connection";
    EXPECT_EQ(geometry->width, viewer.screen()->width_in_pixels) << row.name;
    EXPECT_EQ(geometry->height, viewer.screen()->height_in_pixels) << row.name;
    EXPECT_EQ(geometry->depth, viewer.screen()->root_depth) << row.name;
    // Pixmap and window are checked apart, since other programs read the pixmap while the user
    // sees the window, and either could be right alone.
    expectProbes(viewer, *rootPixmap, picture, row.probes, std::string(row.name) + " pixmap");
    expectProbes(viewer, viewer.root(), picture, row.probes,
                 std::string(row.name) + " root window");
}

INSTANTIATE_TEST_SUITE_P(Screens, X11RootCaseTest, ::testing::ValuesIn(kRootCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11RootTest, EachChoiceFreesThePixmapOfThePreviousOne)
{
    ASSERT_TRUE(startServer("320x240x24")) << "Xvfb did not start";
    Viewer viewer(server_.display());
    ASSERT_TRUE(viewer.usable());
    Bitmap first = pattern(30, 20, 1);
    Bitmap second = pattern(30, 20, 2);

    ASSERT_TRUE(apply(first));
    std::optional<xcb_pixmap_t> firstPixmap = viewer.pixmapProperty("_XROOTPMAP_ID");
    ASSERT_TRUE(firstPixmap);
    ASSERT_TRUE(viewer.geometry(*firstPixmap));

    ASSERT_TRUE(apply(second));
    std::optional<xcb_pixmap_t> secondPixmap = viewer.pixmapProperty("_XROOTPMAP_ID");
    ASSERT_TRUE(secondPixmap);
    // With equal ids the check that the first pixmap is gone would look at the new one.
    EXPECT_NE(*secondPixmap, *firstPixmap);
    EXPECT_EQ(viewer.pixmapProperty("ESETROOT_PMAP_ID"), secondPixmap);
    EXPECT_FALSE(viewer.geometry(*firstPixmap)) << "the first pixmap is still in the server";
    EXPECT_TRUE(viewer.geometry(*secondPixmap));
    expectProbes(viewer, viewer.root(), second, {{160, 120, 15, 10}, {0, 0, kDesktop}}, "second");

    // A third choice shows that the freeing goes on and was not a matter of the first change
    // alone.
    ASSERT_TRUE(apply(first));
    EXPECT_FALSE(viewer.geometry(*secondPixmap)) << "the second pixmap is still in the server";
    expectProbes(viewer, viewer.root(), first, {{160, 120, 15, 10}}, "third");
}

struct ForeignCase {
    const char* name;
    bool setRootPixmap;      // _XROOTPMAP_ID names the viewer's pixmap
    bool setRetainedPixmap;  // ESETROOT_PMAP_ID names another pixmap of the viewer
};

std::ostream& operator<<(std::ostream& out, const ForeignCase& row)
{
    return out << row.name;
}

// Only a pixmap named by both atoms was left to be freed; anything else may belong to a
// program that is still running.
const ForeignCase kForeignCases[] = {
    {"OnlyRootPixmapAtom", true, false},
    {"AtomsNameDifferentPixmaps", true, true},
    {"OnlyRetainedAtom", false, true},
};

class X11RootForeignTest : public X11RootTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(X11RootForeignTest, LeavesAnotherProgramsPixmapAndConnectionAlone)
{
    const ForeignCase& row = GetParam();
    ASSERT_TRUE(startServer("320x240x24")) << "Xvfb did not start";
    Viewer viewer(server_.display());
    ASSERT_TRUE(viewer.usable());
    // Both pixmaps exist in each row, so one that no atom names must survive as well.
    xcb_pixmap_t own = viewer.makePixmap();
    xcb_pixmap_t other = viewer.makePixmap();
    if (row.setRootPixmap)
        viewer.setPixmapProperty("_XROOTPMAP_ID", own);
    if (row.setRetainedPixmap)
        viewer.setPixmapProperty("ESETROOT_PMAP_ID", other);

    ASSERT_TRUE(apply(pattern(30, 20))) << row.name;

    EXPECT_TRUE(viewer.geometry(own)) << row.name << ": our pixmap was freed";
    EXPECT_TRUE(viewer.geometry(other)) << row.name << ": our other pixmap was freed";
    // Pixmaps left behind by a program are freed by killing its client. Used on a running
    // program's pixmap, that would close its connection, which here is the viewer's.
    EXPECT_TRUE(viewer.usable()) << row.name << ": our connection was killed";
    std::optional<xcb_pixmap_t> rootPixmap = viewer.pixmapProperty("_XROOTPMAP_ID");
    // Leaving the old pixmaps alone does not mean refusing to draw: the root atom must name a
    // third, new one.
    EXPECT_TRUE(rootPixmap && *rootPixmap != own && *rootPixmap != other) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Atoms, X11RootForeignTest, ::testing::ValuesIn(kForeignCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11RootTest, RefusesAColourMappedScreen)
{
    // At depth 8 a pixel is an index into a colour table and not a colour. The backend has to turn
    // this down before it sets the root property.
    ASSERT_TRUE(startServer("320x240x8")) << "Xvfb did not start";
    Viewer viewer(server_.display());
    ASSERT_TRUE(viewer.usable());
    EXPECT_FALSE(apply(pattern(30, 20)));
    EXPECT_FALSE(viewer.pixmapProperty("_XROOTPMAP_ID"));
}

TEST_F(X11RootTest, FailsWithoutAServer)
{
    unsetenv("DISPLAY");
    EXPECT_FALSE(apply(pattern(30, 20))) << "no DISPLAY";
    setenv("DISPLAY", "not a display name", 1);
    EXPECT_FALSE(apply(pattern(30, 20))) << "a DISPLAY that does not parse";
}

TEST_F(X11RootTest, FailsOnceTheServerHasGone)
{
    // On a number claimed beforehand, so that no server started beside us takes it over
    // once ours has gone.
    ASSERT_TRUE(server_.startOnClaimedDisplay("320x240x24")) << "Xvfb did not start";
    setenv("DISPLAY", server_.display().c_str(), 1);
    // The success comes first, so that the failures after it can be put down to the server's end.
    ASSERT_TRUE(apply(pattern(30, 20)));
    server_.stop();
    EXPECT_FALSE(apply(pattern(30, 20)));
    EXPECT_FALSE(apply(pattern(30, 20))) << "a second try after the server went away";
}

}  // namespace
