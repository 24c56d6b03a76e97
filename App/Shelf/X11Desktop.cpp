/*
 * Asks the X server about the pointer's buttons and the compositor, and sets window states, over
 * the connection Qt already holds. Each public function fetches that connection anew and has its
 * own answer for when there is none. The questions are round trips that block until the server
 * replies, while the window states are sent without waiting for an answer.
 */
#include "Shelf/X11Desktop.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

namespace tesselwick::X11Desktop {

namespace {

// Null without an application object or on a platform other than X11. The connection belongs to Qt
// and must not be closed here.
xcb_connection_t* connection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// xcb hands over replies allocated with malloc, so they are released with free; a null reply is
// simply skipped.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// The 0 asks the server to create a missing name, so XCB_ATOM_NONE comes back when the request
// fails, not when the name is new.
xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
    auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str());
    ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    return screens.rem > 0 ? screens.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

}  // namespace

bool isAvailable() { return connection() != nullptr; }

// An empty result means the state could not be read, which differs from false, no button held.
std::optional<bool> anyButtonHeld() {
    xcb_connection_t* x = connection();
    if (!x) return std::nullopt;
    xcb_window_t root = rootWindow(x);
    if (root == XCB_WINDOW_NONE) return std::nullopt;
    ReplyPointer<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(x, xcb_query_pointer(x, root), nullptr), &std::free);
    if (!reply) return std::nullopt;
    constexpr uint16_t kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 |
                                  XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    // The mask also carries modifier keys, so Shift alone must not count as a button.
    return (reply->mask & kButtons) != 0;
}

// By convention a compositing manager owns this selection for screen 0, so an owner means one is
// running.
bool hasCompositor() {
    xcb_connection_t* x = connection();
    if (!x) return true;
    xcb_atom_t selection = atom(x, "_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE) return false;
    ReplyPointer<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, selection), nullptr), &std::free);
    return reply && reply->owner != XCB_WINDOW_NONE;
}

void markStickyAndSkipped(QWidget& window) {
    xcb_connection_t* x = connection();
    if (!x) return;
    // winId creates the native window if there is none yet, so the property has something to sit
    // on.
    auto id = static_cast<xcb_window_t>(window.winId());
    xcb_atom_t state = atom(x, "_NET_WM_STATE");
    std::vector<xcb_atom_t> atoms;
    for (const char* name : {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        if (xcb_atom_t each = atom(x, name); each != XCB_ATOM_NONE) atoms.push_back(each);
    }
    if (state == XCB_ATOM_NONE || atoms.empty()) return;
    // Appended, so the states Qt sets itself (above others) stay.
    xcb_change_property(x, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(atoms.size()),
                        atoms.data());
    // xcb buffers requests and no reply is awaited here, so without the flush the change could
    // stay unsent.
    xcb_flush(x);
}

}  // namespace tesselwick::X11Desktop
