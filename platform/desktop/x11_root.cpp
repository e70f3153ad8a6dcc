// The bare X server: the desktop drawn (each monitor's picture placed on the desktop colour)
// into a pixmap of the root window's size, made the root window's background and named by _XROOTPMAP_ID and
// ESETROOT_PMAP_ID; the server keeps it after we disconnect. XCB only: Xlib ends the process
// when the server goes away.

#include <algorithm>
#include <bit>
#include <optional>
#include <span>
#include <vector>

#include "platform/desktop/backend.h"
#include "platform/desktop/desktop_drawing.h"
#include "platform/desktop/monitors.h"
#include "platform/desktop/xcb_support.h"
#include "platform/forms/off_window_thread.h"

namespace {

// Put requests are kept below this even when the server takes larger ones, to bound memory.
constexpr size_t kMaxStripBytes = 4u << 20;

struct Channel {
    int shift = 0;
    int bits = 0;
};

// How the root window's visual stores a pixel in an image.
struct PixelFormat {
    int depth = 0;
    int bytesPerPixel = 0;
    int scanlinePad = 0;  // bits
    bool msbFirst = false;
    Channel red, green, blue;
};

std::optional<Channel> channelOf(uint32_t mask)
{
    if (mask == 0)
        return std::nullopt;
    Channel channel{std::countr_zero(mask), std::popcount(mask)};
    bool contiguous = (mask >> channel.shift) == (uint32_t(1) << channel.bits) - 1;
    if (!contiguous || channel.bits > 16)
        return std::nullopt;
    return channel;
}

const xcb_visualtype_t* rootVisual(const xcb_screen_t* screen)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual)
                return visuals.data;
        }
    }
    return nullptr;
}

const xcb_format_t* imageFormat(const xcb_setup_t* setup, int depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data;
    }
    return nullptr;
}

// TrueColor at 16, 24 or 32 bits per pixel; colour-mapped visuals are refused.
std::optional<PixelFormat> rootPixelFormat(const xcb_setup_t* setup, const xcb_screen_t* screen)
{
    const xcb_visualtype_t* visual = rootVisual(screen);
    const xcb_format_t* format = imageFormat(setup, screen->root_depth);
    if (!visual || !format || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR)
        return std::nullopt;
    int bitsPerPixel = format->bits_per_pixel;
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return std::nullopt;
    std::optional<Channel> red = channelOf(visual->red_mask);
    std::optional<Channel> green = channelOf(visual->green_mask);
    std::optional<Channel> blue = channelOf(visual->blue_mask);
    if (!red || !green || !blue)
        return std::nullopt;
    return PixelFormat{screen->root_depth,
                       bitsPerPixel / 8,
                       format->scanline_pad,
                       setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST,
                       *red,
                       *green,
                       *blue};
}

uint32_t scaledChannel(uint32_t value, Channel channel)
{
    uint32_t maximum = (uint32_t(1) << channel.bits) - 1;
    return ((value * maximum + 127) / 255) << channel.shift;
}

uint32_t devicePixel(uint32_t argb, const PixelFormat& format)
{
    return scaledChannel((argb >> 16) & 0xFF, format.red) |
        scaledChannel((argb >> 8) & 0xFF, format.green) | scaledChannel(argb & 0xFF, format.blue);
}

void storePixel(uint8_t* out, uint32_t value, const PixelFormat& format)
{
    for (int i = 0; i < format.bytesPerPixel; ++i) {
        int byte = format.msbFirst ? format.bytesPerPixel - 1 - i : i;
        out[i] = uint8_t(value >> (8 * byte));
    }
}

size_t rowStride(int width, const PixelFormat& format)
{
    size_t bits = size_t(width) * size_t(format.bytesPerPixel) * 8;
    size_t pad = size_t(std::max(format.scanlinePad, 8));
    return (bits + pad - 1) / pad * pad / 8;
}

// 0x00RRGGBB in four bytes, least significant first: the layout of our own pixels, whose
// unused byte the server must see clear.
bool isNative(const PixelFormat& format)
{
    const auto is = [](Channel c, int shift) { return c.shift == shift && c.bits == 8; };
    return format.bytesPerPixel == 4 && !format.msbFirst && is(format.red, 16) &&
        is(format.green, 8) && is(format.blue, 0);
}

// A row of the desktop drawn straight into the strip, in that layout.
void drawNativeRow(std::span<const MonitorLayer> layers, const PixelRect& whole, uint32_t colour,
                   int64_t y, uint8_t* out)
{
    const std::span<uint32_t> row(reinterpret_cast<uint32_t*>(out), size_t(whole.width));
    DrawDesktopRow(layers, whole, colour, y, row);
    for (uint32_t& pixel : row)
        pixel &= 0x00FFFFFFu;
}

// The monitors the request names, or those the server names, or the whole root window, each
// cut to the root window. Mirrored monitors count once.
std::vector<MonitorWallpaper> rootMonitors(const WallpaperRequest& request, const PixelRect& whole)
{
    WallpaperRequest asked = request;
    if (asked.monitors.empty()) {
        for (const Monitor& monitor : X11Monitors())
            asked.monitors.push_back({monitor, request.linuxPath});
    }
    std::vector<MonitorWallpaper> monitors;
    for (MonitorWallpaper shown : MonitorsOrWhole(asked, whole)) {
        const PixelRect& r = shown.monitor.rect;
        const int64_t left = std::max<int64_t>(r.left, 0), top = std::max<int64_t>(r.top, 0);
        const int64_t right = std::min(r.left + r.width, whole.width);
        const int64_t bottom = std::min(r.top + r.height, whole.height);
        if (right <= left || bottom <= top)
            continue;
        shown.monitor.rect = {left, top, right - left, bottom - top};
        monitors.push_back(std::move(shown));
    }
    if (monitors.empty())
        monitors.push_back({Monitor{"", whole, true}, request.linuxPath});
    return monitors;
}

// Draws the desktop into the pixmap in strips that each fit one request.
bool uploadDesktop(xcb_connection_t* connection, xcb_pixmap_t pixmap, xcb_gcontext_t gc,
                   const PixelRect& whole, const PixelFormat& format, uint32_t colour,
                   std::span<const MonitorLayer> layers)
{
    size_t stride = rowStride(int(whole.width), format);
    size_t requestBytes = size_t(xcb_get_maximum_request_length(connection)) * 4;
    if (requestBytes <= sizeof(xcb_put_image_request_t))
        return false;
    size_t maxData = std::min(requestBytes - sizeof(xcb_put_image_request_t), kMaxStripBytes);
    if (stride > maxData)
        return false;
    int rowsPerStrip = int(std::min(size_t(whole.height), maxData / stride));
    std::vector<uint32_t> row(size_t(whole.width));
    std::vector<uint8_t> strip(stride * size_t(rowsPerStrip));
    const bool native = isNative(format);
    for (int top = 0; top < int(whole.height); top += rowsPerStrip) {
        int rows = std::min(rowsPerStrip, int(whole.height) - top);
        for (int r = 0; r < rows; ++r) {
            uint8_t* out = strip.data() + size_t(r) * stride;
            if (native) {
                drawNativeRow(layers, whole, colour, top + r, out);
                continue;
            }
            DrawDesktopRow(layers, whole, colour, top + r, row);
            for (uint32_t argb : row) {
                storePixel(out, devicePixel(argb, format), format);
                out += format.bytesPerPixel;
            }
        }
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(whole.width),
                      uint16_t(rows), 0, int16_t(top), 0, uint8_t(format.depth),
                      uint32_t(stride * size_t(rows)), strip.data());
    }
    return true;
}

bool succeeded(xcb_connection_t* connection, xcb_void_cookie_t cookie)
{
    XcbReply<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
    return !error;
}

// Waits until the server has handled everything sent; false when any of it failed.
bool synced(xcb_connection_t* connection)
{
    XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    bool failed = !reply;
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(connection)})
        failed = failed || event->response_type == 0;
    return !failed && !xcb_connection_has_error(connection);
}

struct RootAtoms {
    xcb_atom_t rootPixmap = XCB_NONE;      // _XROOTPMAP_ID
    xcb_atom_t retainedPixmap = XCB_NONE;  // ESETROOT_PMAP_ID
};

std::optional<RootAtoms> internRootAtoms(xcb_connection_t* connection)
{
    static constexpr char kRootPixmap[] = "_XROOTPMAP_ID";
    static constexpr char kRetainedPixmap[] = "ESETROOT_PMAP_ID";
    auto rootCookie = xcb_intern_atom(connection, 0, sizeof kRootPixmap - 1, kRootPixmap);
    auto retainedCookie =
        xcb_intern_atom(connection, 0, sizeof kRetainedPixmap - 1, kRetainedPixmap);
    XcbReply<xcb_intern_atom_reply_t> root(xcb_intern_atom_reply(connection, rootCookie, nullptr));
    XcbReply<xcb_intern_atom_reply_t> retained(
        xcb_intern_atom_reply(connection, retainedCookie, nullptr));
    if (!root || !retained)
        return std::nullopt;
    return RootAtoms{root->atom, retained->atom};
}

std::optional<xcb_pixmap_t> pixmapProperty(xcb_connection_t* connection, xcb_window_t root,
                                           xcb_atom_t atom)
{
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (!reply || reply->type != XCB_ATOM_PIXMAP || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != sizeof(xcb_pixmap_t))
        return std::nullopt;
    return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
}

// The pixmap an earlier setter left for the next one to free, by the usual root-pixmap
// convention: ESETROOT_PMAP_ID names it, it is still the root pixmap and it still exists.
// Anything less and killing its owner could hit a client that is alive.
std::optional<xcb_pixmap_t> leftoverPixmap(xcb_connection_t* connection, xcb_window_t root,
                                           const RootAtoms& atoms)
{
    std::optional<xcb_pixmap_t> retained = pixmapProperty(connection, root, atoms.retainedPixmap);
    if (!retained || *retained == XCB_NONE ||
        retained != pixmapProperty(connection, root, atoms.rootPixmap))
        return std::nullopt;
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, *retained), nullptr));
    return geometry ? retained : std::nullopt;
}

void installBackground(xcb_connection_t* connection, xcb_window_t root, xcb_pixmap_t pixmap,
                       const RootAtoms& atoms)
{
    const uint32_t background[] = {pixmap};
    xcb_change_window_attributes(connection, root, XCB_CW_BACK_PIXMAP, background);
    xcb_clear_area(connection, 0, root, 0, 0, 0, 0);
    for (xcb_atom_t atom : {atoms.rootPixmap, atoms.retainedPixmap})
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom, XCB_ATOM_PIXMAP, 32, 1,
                            &pixmap);
}

// Swaps the new pixmap in under a server grab, so that no other setter sees a half-done
// change, and frees the one it replaces.
bool replaceRootPixmap(xcb_connection_t* connection, xcb_window_t root, xcb_pixmap_t pixmap)
{
    std::optional<RootAtoms> atoms = internRootAtoms(connection);
    if (!atoms)
        return false;
    xcb_grab_server(connection);
    std::optional<xcb_pixmap_t> leftover = leftoverPixmap(connection, root, *atoms);
    installBackground(connection, root, pixmap, *atoms);
    if (leftover && *leftover != pixmap) {
        // The owner may be gone meanwhile; that error is of no interest.
        XcbReply<xcb_generic_error_t> ignored(
            xcb_request_check(connection, xcb_kill_client_checked(connection, *leftover)));
    }
    xcb_ungrab_server(connection);
    // Read back: the property names our pixmap unless another setter got in first.
    return synced(connection) && pixmapProperty(connection, root, atoms->rootPixmap) == pixmap;
}

bool drawDesktopPixmap(xcb_connection_t* connection, const xcb_screen_t* screen,
                       xcb_pixmap_t pixmap, const PixelFormat& format,
                       const WallpaperRequest& request)
{
    const PixelRect whole{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    const std::vector<MonitorWallpaper> monitors = rootMonitors(request, whole);
    const std::optional<std::vector<MonitorLayer>> layers =
        DrawMonitorLayers(request, monitors, BoundingBoxOf(monitors));
    if (!layers)
        return false;
    if (!succeeded(connection,
                   xcb_create_pixmap_checked(connection, screen->root_depth, pixmap, screen->root,
                                             screen->width_in_pixels, screen->height_in_pixels)))
        return false;
    xcb_gcontext_t gc = xcb_generate_id(connection);
    if (!succeeded(connection, xcb_create_gc_checked(connection, gc, pixmap, 0, nullptr)))
        return false;
    bool uploaded =
        uploadDesktop(connection, pixmap, gc, whole, format, request.desktopColour, *layers);
    xcb_free_gc(connection, gc);
    return uploaded && synced(connection);
}

// The desktop drawn on a connection of its own, which any thread may use.
bool applyOnServer(const WallpaperRequest& request)
{
    XcbConnection connection;
    if (!connection.usable())
        return false;
    const xcb_screen_t* screen = connection.screen();
    if (!screen)
        return false;
    std::optional<PixelFormat> format = rootPixelFormat(xcb_get_setup(connection.get()), screen);
    if (!format)
        return false;
    xcb_pixmap_t pixmap = xcb_generate_id(connection.get());
    if (!drawDesktopPixmap(connection.get(), screen, pixmap, *format, request) ||
        !replaceRootPixmap(connection.get(), screen->root, pixmap))
        return false;
    // Only now: a failure above disconnects and so frees the half-made pixmap.
    xcb_set_close_down_mode(connection.get(), XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    return synced(connection.get());
}

class X11RootBackend final : public WallpaperBackend {
public:
    bool drawsThePicture() const override { return true; }

    // Drawn off the window's thread, which repaints the program's windows meanwhile.
    bool apply(const WallpaperRequest& request) override
    {
        if (request.picture.width() <= 0 || request.picture.height() <= 0)
            return false;
        bool applied = false;
        RunOffWindowThread([&] { applied = applyOnServer(request); });
        return applied;
    }

    // The server forgets the root pixmap when the session ends.
    bool keepsWallpaperAcrossLogins() const override { return false; }
};

}  // namespace

// The one X11 root-window backend.
WallpaperBackend& X11RootWallpaperBackend()
{
    static X11RootBackend backend;
    return backend;
}
