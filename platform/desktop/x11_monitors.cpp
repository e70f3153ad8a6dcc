// The X server's monitors over a short XCB connection of our own: RandR 1.5's monitors (which
// include the ones a user split off by hand), the lit CRTCs of older servers, and Xinerama's
// heads where RandR sees one monitor and Xinerama several (one RandR screen driven as several,
// as nested servers and some drivers do).

#include <xcb/xinerama.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/monitors.h"
#include "platform/desktop/xcb_support.h"

namespace {

// Turns a name the server keeps as an atom into text, at the cost of one round trip. A failed
// request gives an empty name, so the monitor is still listed.
std::string atomName(xcb_connection_t* connection, xcb_atom_t atom)
{
    XcbReply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!reply)
        return {};
    // The reply's characters carry a length and no closing zero, so the string is built from both.
    return std::string(xcb_get_atom_name_name(reply.get()),
                       size_t(xcb_get_atom_name_name_length(reply.get())));
}

std::vector<Monitor> randrMonitors(xcb_connection_t* connection, xcb_window_t root)
{
    std::vector<Monitor> monitors;
    // The 1 asks for active monitors only. With a null error pointer a failure shows up just as a
    // null reply, which leaves the list empty.
    XcbReply<xcb_randr_get_monitors_reply_t> reply(xcb_randr_get_monitors_reply(
        connection, xcb_randr_get_monitors(connection, root, 1), nullptr));
    if (!reply)
        return monitors;
    // Each entry is followed by its own list of outputs, so entries differ in size and only xcb's
    // next function finds the following one.
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
         xcb_randr_monitor_info_next(&it))
        monitors.push_back({atomName(connection, it.data->name),
                            {it.data->x, it.data->y, it.data->width, it.data->height},
                            it.data->primary != 0});
    return monitors;
}

std::string outputName(xcb_connection_t* connection, xcb_randr_output_t output,
                       xcb_timestamp_t timestamp)
{
    XcbReply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
        connection, xcb_randr_get_output_info(connection, output, timestamp), nullptr));
    if (!info)
        return {};
    return std::string(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                       size_t(xcb_randr_get_output_info_name_length(info.get())));
}

// On failure the answer is XCB_NONE, which equals no real output's id, so randrCrtcs then marks no
// monitor as primary.
xcb_randr_output_t primaryOutput(xcb_connection_t* connection, xcb_window_t root)
{
    XcbReply<xcb_randr_get_output_primary_reply_t> primary(xcb_randr_get_output_primary_reply(
        connection, xcb_randr_get_output_primary(connection, root), nullptr));
    return primary ? primary->output : xcb_randr_output_t(XCB_NONE);
}

// Servers before RandR 1.5: every CRTC that shows something, named after its first output.
std::vector<Monitor> randrCrtcs(xcb_connection_t* connection, xcb_window_t root)
{
    std::vector<Monitor> monitors;
    ScreenResources resources = CurrentScreenResources(connection, root);
    if (!resources)
        return monitors;
    xcb_randr_output_t primary = primaryOutput(connection, root);
    for (xcb_randr_crtc_t id : CrtcsOf(resources)) {
        XcbReply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
            connection, xcb_randr_get_crtc_info(connection, id, resources->config_timestamp),
            nullptr));
        // A CRTC that is switched off has no mode. The check for at least one output also guards
        // the read of element 0 below.
        if (!crtc || crtc->mode == XCB_NONE ||
            xcb_randr_get_crtc_info_outputs_length(crtc.get()) < 1)
            continue;
        // Outputs that mirror each other share a CRTC and make one monitor: a CRTC driving outputs
        // A and B is listed once, as A.
        xcb_randr_output_t first = xcb_randr_get_crtc_info_outputs(crtc.get())[0];
        monitors.push_back({outputName(connection, first, resources->config_timestamp),
                            {crtc->x, crtc->y, crtc->width, crtc->height},
                            first == primary});
    }
    return monitors;
}

// Picks the query by version: 1.5 and later list monitors, 1.3 and 1.4 go through the CRTCs, as
// the primary output request only came with 1.3. Older servers, or ones without RandR, give an
// empty list, which sends X11Monitors on to Xinerama.
std::vector<Monitor> randrAreas(xcb_connection_t* connection, xcb_window_t root)
{
    std::optional<RandrVersion> version = QueryRandrVersion(connection, 1, 5);
    if (version && version->atLeast(1, 5))
        return randrMonitors(connection, root);
    if (version && version->atLeast(1, 3))
        return randrCrtcs(connection, root);
    return {};
}

// Xinerama's heads have no names; they are numbered from 1 in the server's order.
std::vector<Monitor> xineramaHeads(xcb_connection_t* connection)
{
    std::vector<Monitor> heads;
    // This data belongs to the connection and must not be freed, hence the plain pointer. It has
    // to be checked first, because xcb shuts down a connection on which a request for an absent
    // extension is made.
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection, &xcb_xinerama_id);
    if (!extension || !extension->present)
        return heads;
    XcbReply<xcb_xinerama_is_active_reply_t> active(
        xcb_xinerama_is_active_reply(connection, xcb_xinerama_is_active(connection), nullptr));
    if (!active || active->state == 0)
        return heads;
    XcbReply<xcb_xinerama_query_screens_reply_t> screens(xcb_xinerama_query_screens_reply(
        connection, xcb_xinerama_query_screens(connection), nullptr));
    if (!screens)
        return heads;
    int number = 0;
    for (auto it = xcb_xinerama_query_screens_screen_info_iterator(screens.get()); it.rem;
         xcb_xinerama_screen_info_next(&it)) {
        ++number;
        // Numbers are given before X11Monitors sorts the heads, so "Xinerama-2" stays the server's
        // second head wherever it ends up. The first head counts as primary.
        heads.push_back({"Xinerama-" + std::to_string(number),
                         {it.data->x_org, it.data->y_org, it.data->width, it.data->height},
                         number == 1});
    }
    return heads;
}

}  // namespace

// The monitors of the default screen of $DISPLAY; empty without a server there.
std::vector<Monitor> X11Monitors()
{
    XcbConnection connection;
    if (!connection.usable())
        return {};
    const xcb_screen_t* screen = connection.screen();
    if (!screen)
        return {};
    std::vector<Monitor> monitors = randrAreas(connection.get(), screen->root);
    OrderMonitors(monitors);
    // Xinerama is asked only when RandR found at most one monitor, and replaces its result only
    // with two or more heads. One RandR monitor and two heads gives the heads; one and one keeps
    // RandR's, with its real name.
    if (monitors.size() <= 1) {
        std::vector<Monitor> heads = xineramaHeads(connection.get());
        OrderMonitors(heads);
        if (heads.size() > 1)
            return heads;
    }
    return monitors;
}
