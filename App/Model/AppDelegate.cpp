/*
 * Runs the application's launch, URL and shutdown steps by calling services through their
 * accessors. Opened URLs are logged in escaped, shortened form and then handed whole to the shelf.
 * On quitting or losing focus, the open board is flushed if there is one.
 */
#include "Model/AppDelegate.h"

#include <cstdio>

#include "Model/AppModel.h"
#include "Model/AppSettings.h"
#include "Model/BoardController.h"
#include "Model/CanvasPort.h"
#include "Model/SettingsEffects.h"
#include "Model/ShelfPort.h"
#include "Model/SystemLog.h"

namespace tesselwick {

AppDelegate::AppDelegate(Services services) : services_(std::move(services)) {}

void AppDelegate::willFinishLaunching() { services_.settings().applyAppearance(); }

void AppDelegate::didFinishLaunching() {
    if (services_.settings().mcpEnabled.get()) {
        services_.effects().startMCP();
    } else {
        // Stops the service explicitly, so the setting decides its state at launch either way.
        services_.effects().stopMCP();
    }
    if (services_.startUpdates) services_.startUpdates();
}

void AppDelegate::openURLs(const std::vector<std::string>& urls) {
    for (const auto& url : urls) {
        services_.log().write("app", "Open URL: " + loggedURL(url));
        services_.shelf().handle(url);
    }
}

void AppDelegate::willTerminate() {
    const auto& board = services_.model().current.get();
    if (!board) return;
    // Text being edited in place is not in the board until editing ends.
    if (auto canvas = board->canvas()) canvas->endTextEditing();
    board->keepPreview();
    // Comes last so that it also writes what the two steps before it added.
    board->flushSave();
}

void AppDelegate::willResignActive() {
    if (const auto& board = services_.model().current.get()) board->flushSave();
}

namespace {

// UTF-8 bytes after the first of a character have the form 10xxxxxx.
bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void appendEscaped(std::string& out, unsigned char byte) {
    if (byte == '\\') {
        out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
        // Room for a backslash, x, two hex digits and the terminator: a line feed becomes \x0A.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        out += hex;
    } else {
        out += static_cast<char>(byte);
    }
}

}  // namespace

std::string AppDelegate::loggedURL(std::string_view url) {
    // The limit counts bytes before escaping, so the result can be longer. If a two-byte character
    // fills bytes 199 and 200, the cut moves back from 200 to 199 and drops it whole.
    std::size_t end = std::min(url.size(), kLoggedURLLimit);
    if (end < url.size()) {
        while (end > 0 && isContinuationByte(static_cast<unsigned char>(url[end]))) --end;
    }
    std::string out;
    for (std::size_t i = 0; i < end; ++i) appendEscaped(out, static_cast<unsigned char>(url[i]));
    if (end < url.size()) out += "…";
    return out;
}

}  // namespace tesselwick
