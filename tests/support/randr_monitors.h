#pragma once
// Splits an X server's screen into monitors as RandR 1.5 lets a user do (xrandr --setmonitor),
// for the tests of what reads the monitors back. The server drops them when the connection that
// made them closes, so the caller keeps it open.

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct RandrMonitor {
    std::string name;
    int x, y, width, height;
};

namespace randrtest {

inline xcb_atom_t internAtom(xcb_connection_t* connection, const std::string& name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_NONE);
    std::free(reply);
    return atom;
}

// Sent by hand: libxcb 1.15's xcb_randr_set_monitor miscounts the request length and breaks the
// connection.
inline bool setMonitor(xcb_connection_t* connection, xcb_window_t root, const RandrMonitor& monitor,
                       xcb_randr_output_t output)
{
    struct {
        xcb_randr_set_monitor_request_t header;
        xcb_randr_monitor_info_t info;
        xcb_randr_output_t output;
    } request{};
    request.header.window = root;
    request.info.name = internAtom(connection, monitor.name);
    request.info.x = int16_t(monitor.x);
    request.info.y = int16_t(monitor.y);
    request.info.width = uint16_t(monitor.width);
    request.info.height = uint16_t(monitor.height);
    request.info.width_in_millimeters = uint32_t(monitor.width) / 4;
    request.info.height_in_millimeters = uint32_t(monitor.height) / 4;
    request.info.nOutput = output == XCB_NONE ? 0 : 1;
    request.output = output;
    iovec parts[3];
    parts[2].iov_base = &request;
    parts[2].iov_len = output == XCB_NONE ? sizeof request - sizeof output : sizeof request;
    xcb_protocol_request_t info = {1, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
    xcb_void_cookie_t cookie = {
        xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &info)};
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    std::free(error);
    return !error && !xcb_connection_has_error(connection);
}

}  // namespace randrtest

// The monitors, the first taking over the screen's only output, so that the output's own
// monitor no longer counts. False where the server has no RandR 1.5.
inline bool SetRandrMonitors(xcb_connection_t* connection, xcb_window_t root,
                             const std::vector<RandrMonitor>& monitors)
{
    xcb_randr_query_version_reply_t* version = xcb_randr_query_version_reply(
        connection, xcb_randr_query_version(connection, 1, 5), nullptr);
    const bool hasMonitors = version && version->minor_version >= 5;
    std::free(version);
    xcb_randr_get_screen_resources_current_reply_t* resources =
        xcb_randr_get_screen_resources_current_reply(
            connection, xcb_randr_get_screen_resources_current(connection, root), nullptr);
    const bool hasOutput =
        resources && xcb_randr_get_screen_resources_current_outputs_length(resources) >= 1;
    const xcb_randr_output_t output =
        hasOutput ? xcb_randr_get_screen_resources_current_outputs(resources)[0] : XCB_NONE;
    std::free(resources);
    if (!hasMonitors || !hasOutput)
        return false;
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (!randrtest::setMonitor(connection, root, monitors[i], i == 0 ? output : XCB_NONE))
            return false;
    }
    return true;
}
