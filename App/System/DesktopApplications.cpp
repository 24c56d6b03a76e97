/*
 * Finds and starts desktop applications through GIO. Paths are turned into file URIs before
 * launching, links go in as they are, and GIO's errors are reduced to a plain false. Owning
 * handles release GIO's objects and strings on every return path.
 */
#include "System/DesktopApplications.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>

namespace tesselwick {

namespace DesktopApplications {

namespace {

// Drops the one reference the handle owns; unique_ptr does not call it for null.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectHandle = std::unique_ptr<T, ObjectUnref>;

struct FreeText {
    void operator()(char* text) const { g_free(text); }
};

// Launches through GIO, which starts the program directly from its entry's Exec line.
bool launch(GAppInfo* application, GList* uris) {
    // GIO allocates an error only on failure and leaves it to the caller to free.
    GError* error = nullptr;
    gboolean launched = g_app_info_launch_uris(application, uris, nullptr, &error);
    if (error) g_error_free(error);
    return launched;
}

}  // namespace

bool openLink(const std::string& url) {
    // Text without a scheme, such as "notes.txt", gives null and ends here.
    std::unique_ptr<char, FreeText> scheme(g_uri_parse_scheme(url.c_str()));
    if (!scheme) return false;
    GObjectHandle<GAppInfo> handler(g_app_info_get_default_for_uri_scheme(scheme.get()));
    if (!handler) return false;
    // A one-item list on the stack that borrows the text, so nothing is allocated and it must not
    // be freed as a GList.
    GList uris{const_cast<char*>(url.c_str()), nullptr, nullptr};
    return launch(handler.get(), &uris);
}

std::optional<Workspace::Application> find(const std::string& desktopID) {
    GObjectHandle<GDesktopAppInfo> info(g_desktop_app_info_new(desktopID.c_str()));
    if (!info) return std::nullopt;
    const char* name = g_app_info_get_name(G_APP_INFO(info.get()));
    // The name belongs to the entry object, so it is copied before that is released; the id stands
    // in when there is no name.
    return Workspace::Application{desktopID, name ? name : desktopID};
}

// Looks the entry up again by id, so an application removed since it was found gives false.
bool open(const std::string& path, const Workspace::Application& application) {
    GObjectHandle<GDesktopAppInfo> info(g_desktop_app_info_new(application.desktopID.c_str()));
    if (!info) return false;
    GObjectHandle<GFile> file(g_file_new_for_path(path.c_str()));
    std::unique_ptr<char, FreeText> uri(g_file_get_uri(file.get()));
    GList uris{uri.get(), nullptr, nullptr};
    return launch(G_APP_INFO(info.get()), &uris);
}

bool openWithDefault(const std::string& path) {
    GObjectHandle<GFile> file(g_file_new_for_path(path.c_str()));
    std::unique_ptr<char, FreeText> uri(g_file_get_uri(file.get()));
    GError* error = nullptr;
    gboolean launched = g_app_info_launch_default_for_uri(uri.get(), nullptr, &error);
    if (error) g_error_free(error);
    return launched;
}

}  // namespace DesktopApplications

}  // namespace tesselwick
