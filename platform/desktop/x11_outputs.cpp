// RandR's output names, read over a short XCB connection of our own.

#include "platform/desktop/x11_outputs.h"

#include "platform/desktop/xcb_support.h"

namespace {

bool hasRandr13(xcb_connection_t* connection)
{
    // An empty result, when the version query fails, counts the same as a server older than 1.3.
    std::optional<RandrVersion> version = QueryRandrVersion(connection, 1, 3);
    return version && version->atLeast(1, 3);
}

std::vector<std::string> shownOutputNames(xcb_connection_t* connection, xcb_window_t root)
{
    std::vector<std::string> names;
    ScreenResources resources = CurrentScreenResources(connection, root);
    if (!resources)
        return names;
    for (xcb_randr_output_t output : OutputsOf(resources)) {
        // Each output costs one round trip, since the reply is awaited before the next request
        // goes out. With no error pointer passed, a failed request shows only as a null reply.
        XcbReply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
            connection, xcb_randr_get_output_info(connection, output, resources->config_timestamp),
            nullptr));
        // A monitor that is plugged in but switched off is connected yet has no CRTC, so it is
        // left out; a failed query drops just that output.
        if (!info || info->connection != XCB_RANDR_CONNECTION_CONNECTED || info->crtc == XCB_NONE)
            continue;
        // The name lies inside the reply without a terminating zero, so its length must be passed
        // along.
        const char* name =
            reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get()));
        names.emplace_back(name, size_t(xcb_randr_get_output_info_name_length(info.get())));
    }
    return names;
}

}  // namespace

// The outputs of the default screen of $DISPLAY.
std::vector<std::string> X11OutputNames()
{
    XcbConnection connection;
    if (!connection.usable() || !hasRandr13(connection.get()))
        return {};
    const xcb_screen_t* screen = connection.screen();
    return screen ? shownOutputNames(connection.get(), screen->root) : std::vector<std::string>();
}
