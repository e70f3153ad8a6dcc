// RandR's output names, read over a short XCB connection of our own.

#include "platform/desktop/x11_outputs.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <span>

#include "platform/desktop/sigpipe_guard.h"

namespace {

struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

bool hasRandr13(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present)
        return false;
    Reply<xcb_randr_query_version_reply_t> version(xcb_randr_query_version_reply(
        connection, xcb_randr_query_version(connection, 1, 3), nullptr));
    return version && (version->major_version > 1 || version->minor_version >= 3);
}

std::vector<std::string> shownOutputNames(xcb_connection_t* connection, xcb_window_t root) {
    std::vector<std::string> names;
    Reply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(
            connection, xcb_randr_get_screen_resources_current(connection, root), nullptr));
    if (!resources)
        return names;
    std::span<const xcb_randr_output_t> outputs(
        xcb_randr_get_screen_resources_current_outputs(resources.get()),
        size_t(xcb_randr_get_screen_resources_current_outputs_length(resources.get())));
    for (xcb_randr_output_t output : outputs) {
        Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
            connection, xcb_randr_get_output_info(connection, output, resources->config_timestamp),
            nullptr));
        if (!info || info->connection != XCB_RANDR_CONNECTION_CONNECTED || info->crtc == XCB_NONE)
            continue;
        const char* name = reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get()));
        names.emplace_back(name, size_t(xcb_randr_get_output_info_name_length(info.get())));
    }
    return names;
}

}  // namespace

// The outputs of the default screen of $DISPLAY.
std::vector<std::string> X11OutputNames() {
    SigpipeGuard sigpipeGuard;
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(connection.get()) || !hasRandr13(connection.get()))
        return {};
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int index = 0; screens.rem; ++index, xcb_screen_next(&screens)) {
        if (index == screenNumber)
            return shownOutputNames(connection.get(), screens.data->root);
    }
    return {};
}
