#pragma once
// What the desktop code that talks XCB shares: replies freed on every way out, a short
// connection of our own to $DISPLAY with its default screen, and RandR's version and screen
// resources.

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

#include "platform/desktop/sigpipe_guard.h"

struct XcbFree {
    void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// A connection to $DISPLAY, closed on every way out. SIGPIPE is held back from before it opens
// until after it closes.
class XcbConnection {
public:
    XcbConnection() : connection_(xcb_connect(nullptr, &screenNumber_)) {}
    ~XcbConnection() { xcb_disconnect(connection_); }
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    bool usable() const { return !xcb_connection_has_error(connection_); }
    xcb_connection_t* get() const { return connection_; }

    // The screen $DISPLAY names; null when the server does not have it.
    xcb_screen_t* screen() const
    {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int index = 0; screens.rem; ++index, xcb_screen_next(&screens)) {
            if (index == screenNumber_)
                return screens.data;
        }
        return nullptr;
    }

private:
    SigpipeGuard sigpipeGuard_;
    int screenNumber_ = 0;
    xcb_connection_t* connection_;
};

inline bool HasRandr(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    return randr && randr->present;
}

struct RandrVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    bool atLeast(uint32_t wantedMajor, uint32_t wantedMinor) const
    {
        return major > wantedMajor || (major == wantedMajor && minor >= wantedMinor);
    }
};

// The version the server speaks to a client of the version given; nothing without RandR.
inline std::optional<RandrVersion> QueryRandrVersion(xcb_connection_t* connection, uint32_t major,
                                                     uint32_t minor)
{
    if (!HasRandr(connection))
        return std::nullopt;
    XcbReply<xcb_randr_query_version_reply_t> version(xcb_randr_query_version_reply(
        connection, xcb_randr_query_version(connection, major, minor), nullptr));
    if (!version)
        return std::nullopt;
    return RandrVersion{version->major_version, version->minor_version};
}

using ScreenResources = XcbReply<xcb_randr_get_screen_resources_current_reply_t>;

// The CRTCs and outputs as they are now, without asking the hardware again.
inline ScreenResources CurrentScreenResources(xcb_connection_t* connection, xcb_window_t root)
{
    return ScreenResources(xcb_randr_get_screen_resources_current_reply(
        connection, xcb_randr_get_screen_resources_current(connection, root), nullptr));
}

inline std::span<const xcb_randr_crtc_t> CrtcsOf(const ScreenResources& resources)
{
    return {xcb_randr_get_screen_resources_current_crtcs(resources.get()),
            size_t(xcb_randr_get_screen_resources_current_crtcs_length(resources.get()))};
}

inline std::span<const xcb_randr_output_t> OutputsOf(const ScreenResources& resources)
{
    return {xcb_randr_get_screen_resources_current_outputs(resources.get()),
            size_t(xcb_randr_get_screen_resources_current_outputs_length(resources.get()))};
}
