#include "X11Windows.h"

#include <QRect>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace X11Windows {

namespace {

struct Connection {
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ~Connection() { xcb_disconnect(c); }
    bool ok() const { return c && !xcb_connection_has_error(c); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

    xcb_atom_t atom(const char *name) const
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr), &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QByteArray property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr), &free);
        if (!reply || reply->type == XCB_ATOM_NONE)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }
};

void collect(const Connection &x, xcb_window_t window, qint64 pid, xcb_atom_t pidAtom, xcb_atom_t nameAtom,
             xcb_atom_t utf8, QList<Window> &out, int depth)
{
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(x.c, xcb_query_tree(x.c, window), nullptr), &free);
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t child = children[i];
        const QByteArray pidValue = x.property(child, pidAtom, XCB_ATOM_CARDINAL);
        if (pidValue.size() == 4 && *reinterpret_cast<const quint32 *>(pidValue.constData()) == quint32(pid)) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
                xcb_get_window_attributes_reply(x.c, xcb_get_window_attributes(x.c, child), nullptr), &free);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                out.append({child, QString::fromUtf8(x.property(child, nameAtom, utf8))});
            continue;
        }
        // Window managers put client windows inside frames of their own.
        if (depth < 3)
            collect(x, child, pid, pidAtom, nameAtom, utf8, out, depth + 1);
    }
}

} // namespace

QList<Window> ofProcess(qint64 pid)
{
    Connection x;
    QList<Window> windows;
    if (x.ok())
        collect(x, x.root(), pid, x.atom("_NET_WM_PID"), x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"), windows, 0);
    return windows;
}

bool requestClose(quint32 window)
{
    Connection x;
    if (!x.ok())
        return false;
    xcb_client_message_event_t event;
    memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = x.atom("WM_PROTOCOLS");
    event.data.data32[0] = x.atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Checked, so the server has dealt with it before this connection closes: Debian 12's Xvfb of its
    // late-2026 security update (2:21.1.7-3+deb12u13), and Debian 13's, lost the event when the
    // connection closed right after it was flushed.
    const xcb_void_cookie_t sent = xcb_send_event_checked(x.c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                          reinterpret_cast<const char *>(&event));
    std::unique_ptr<xcb_generic_error_t, decltype(&free)> error(xcb_request_check(x.c, sent), &free);
    return !error;
}

bool isMaximized(quint32 window)
{
    Connection x;
    if (!x.ok())
        return false;
    const QByteArray value = x.property(window, x.atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
    const auto *states = reinterpret_cast<const xcb_atom_t *>(value.constData());
    const int count = int(value.size() / sizeof(xcb_atom_t));
    const xcb_atom_t vertical = x.atom("_NET_WM_STATE_MAXIMIZED_VERT"), horizontal = x.atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    return std::count(states, states + count, vertical) == 1 && std::count(states, states + count, horizontal) == 1;
}

QImage grab(quint32 window)
{
    Connection x;
    if (!x.ok())
        return {};
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
        xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, window), nullptr), &free);
    if (!geometry)
        return {};
    const int width = geometry->width, height = geometry->height;
    std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
        xcb_get_image_reply(x.c, xcb_get_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(width),
                                               uint16_t(height), ~0u), nullptr),
        &free);
    // 32 bits a pixel, blue first: how Xvfb (and the usual servers) keep depths 24 and 32.
    if (!image || (image->depth != 24 && image->depth != 32)
        || xcb_get_image_data_length(image.get()) != width * height * 4)
        return {};
    return QImage(xcb_get_image_data(image.get()), width, height, width * 4, QImage::Format_RGB32).copy();
}

bool windowManagerRunning()
{
    Connection x;
    return x.ok() && !x.property(x.root(), x.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).isEmpty();
}

namespace {

// A dock window over the rectangle that reserves strut (left, right, top, bottom, then the start and
// end of each edge's strip) for itself.
xcb_window_t reserve(const Connection &x, const xcb_screen_t *screen, QRect rect, const uint32_t (&strut)[12])
{
    const xcb_window_t window = xcb_generate_id(x.c);
    xcb_create_window(x.c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(rect.x()), int16_t(rect.y()),
                      uint16_t(rect.width()), uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    const xcb_atom_t dock = x.atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, window, x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, window, x.atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                        12, strut);
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, window, x.atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                        strut);
    // Placed where asked (user-given position and size), not where the window manager would put a
    // new window: a strip placed elsewhere would cover other windows.
    const uint32_t hints[18] = {1 | 2, uint32_t(rect.x()), uint32_t(rect.y()), uint32_t(rect.width()),
                                uint32_t(rect.height())};
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        18, hints);
    xcb_map_window(x.c, window);
    return window;
}

} // namespace

ReservedStrip::ReservedStrip(int height, int rightWidth)
{
    auto *x = new Connection;
    m_connection = x;
    if (!x->ok())
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x->c)).data;
    const int width = screen->width_in_pixels, screenHeight = screen->height_in_pixels;
    if (height > 0) {
        const uint32_t strut[12] = {0, 0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, 0, uint32_t(width - 1)};
        m_windows << reserve(*x, screen, QRect(0, screenHeight - height, width, height), strut);
    }
    if (rightWidth > 0) {
        const uint32_t strut[12] = {0, uint32_t(rightWidth), 0, 0, 0, 0, 0, uint32_t(screenHeight - 1), 0, 0, 0, 0};
        m_windows << reserve(*x, screen, QRect(width - rightWidth, 0, rightWidth, screenHeight), strut);
    }
    xcb_flush(x->c);
}

ReservedStrip::~ReservedStrip()
{
    auto *x = static_cast<Connection *>(m_connection);
    if (x->ok() && !m_windows.isEmpty()) {
        for (const quint32 window : std::as_const(m_windows))
            xcb_destroy_window(x->c, window);
        xcb_flush(x->c);
    }
    delete x;
}

} // namespace X11Windows
