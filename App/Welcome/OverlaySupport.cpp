/*
 * Decides whether a translucent overlay can be shown on the current Qt platform. The offscreen
 * platform is accepted outright; on xcb the answer comes from asking the X server who owns the
 * compositing manager's selection for the screen named in DISPLAY. Other platforms, and builds
 * without xcb support, get false.
 */
#include "Welcome/OverlaySupport.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <string>

#if __has_include(<xcb/xcb.h>) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define TESSELWICK_HAS_XCB 1
#endif

namespace tesselwick::OverlaySupport {

namespace {

#ifdef TESSELWICK_HAS_XCB
// The screen number of DISPLAY (":0.1" is 1); 0 when it names none.
int displayScreen() {
    const char* display = std::getenv("DISPLAY");
    if (!display) return 0;
    std::string text(display);
    const auto colon = text.rfind(':');
    // The search starts at the last colon so that dots in a host name don't count: "a.b:0.1" gives
    // 1 and "a.b:0" gives 0.
    const auto dot = text.find('.', colon == std::string::npos ? 0 : colon);
    if (dot == std::string::npos) return 0;
    return std::atoi(text.c_str() + dot + 1);
}

bool compositorRuns(xcb_connection_t* connection) {
    if (!connection) return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(displayScreen());
    // The 1 asks for an existing atom only. If nobody has ever used the name, the reply holds
    // XCB_ATOM_NONE.
    xcb_intern_atom_cookie_t atomCookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.c_str());
    // xcb hands out replies allocated with malloc, and the caller has to free them.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, atomCookie, nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    // The atom outlives a compositor that has quit, so it takes a current owner to prove that one
    // is running.
    return owner && owner->owner != XCB_NONE;
}
#endif

}  // namespace

bool canOverlay() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen")) return true;
#ifdef TESSELWICK_HAS_XCB
    if (platform == QLatin1String("xcb")) {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            return compositorRuns(x11->connection());
    }
#endif
    return false;
}

}  // namespace tesselwick::OverlaySupport
