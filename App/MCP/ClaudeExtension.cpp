/*
 * Packs a manifest, an optional icon and the bridge program into a ZIP and hands it to the Claude
 * desktop app. `install` looks up the app first, then calls `make`, which checks the bridge,
 * builds the manifest text, creates a private work folder and writes the archive there from
 * memory. Folders of finished packages go into one mutex-guarded list, which `removeMadeFolders`
 * empties at quit. Folder, read and file-creation errors surface as system errors; the rest become
 * a `Failure` with text for the user.
 */
#include "MCP/ClaudeExtension.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>

#include "Foundation/UUID.h"
#include "Model/Workspace.h"

namespace tesselwick {

namespace ClaudeExtension {

namespace {

constexpr const char* kPackageName = "Tesselwick.mcpb";
// The manifest's `command` spells out this same path below `${__dirname}`, so the two must change
// together.
constexpr const char* kBridgeEntry = "server/tesselwick-mcp";
constexpr const char* kFallbackVersion = "1.0.0";

// Every access to `paths` takes `mutex` first, so making a package and clearing the list cannot
// interleave.
struct MadeFolders {
    std::mutex mutex;
    std::vector<std::filesystem::path> paths;
};

// A function-local static is built on first use, and the language makes that first use
// thread-safe.
MadeFolders& madeFolders() {
    static MadeFolders folders;
    return folders;
}

// Reads errno at the moment of the call, so it has to come before any other call that could
// overwrite it.
std::system_error systemError(const std::string& what) { return {errno, std::generic_category(), what}; }

// The regular-file test is needed because a directory can pass X_OK too. With the error_code
// overload a missing path gives false instead of throwing.
bool isExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw systemError("Couldn’t read " + path.string());
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw systemError("Couldn’t read " + path.string());
    return bytes;
}

// The work folder, private to the user from the start: the package holds the token.
std::filesystem::path makeWorkFolder() {
    std::filesystem::path folder = temporaryRoot() / ("Tesselwick-extension-" + UUID::random().text());
    if (mkdir(folder.c_str(), 0700) != 0) throw systemError("Couldn’t create " + folder.string());
    // The umask can take bits off the mode given to mkdir, so the exact mode is set again.
    if (chmod(folder.c_str(), 0700) != 0) {
        // The error is captured before rmdir, which may change errno.
        std::system_error error = systemError("Couldn’t protect " + folder.string());
        rmdir(folder.c_str());
        throw error;
    }
    return folder;
}

// `bytes` is a reference, so the string behind it must live until the archive is written; a
// temporary must not be stored here beyond its own expression.
struct Entry {
    const char* name;
    const std::string& bytes;
    mode_t mode;
};

using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;
using EntryHandle = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

// Writes one file as header, data and end. The size is set before the header goes out, and
// anything but ARCHIVE_OK there, even a warning, counts as failure.
bool writeEntry(archive* writer, const Entry& entry) {
    EntryHandle header(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(header.get(), entry.name);
    archive_entry_set_filetype(header.get(), AE_IFREG);
    archive_entry_set_perm(header.get(), entry.mode);
    archive_entry_set_size(header.get(), static_cast<la_int64_t>(entry.bytes.size()));
    archive_entry_set_mtime(header.get(), std::time(nullptr), 0);
    if (archive_write_header(writer, header.get()) != ARCHIVE_OK) return false;
    std::size_t written = 0;
    // One call may take fewer bytes than offered, so the loop goes on from `written`. A count of
    // zero ends it as a failure, since it would otherwise spin forever. An empty file skips the
    // loop.
    while (written < entry.bytes.size()) {
        la_ssize_t count = archive_write_data(writer, entry.bytes.data() + written, entry.bytes.size() - written);
        if (count <= 0) return false;
        written += static_cast<std::size_t>(count);
    }
    return archive_write_finish_entry(writer) == ARCHIVE_OK;
}

// The entries at the archive's root, from memory: no staging folder on disk.
bool writeZip(int fd, const std::vector<Entry>& entries) {
    Writer writer(archive_write_new(), archive_write_free);
    if (!writer || archive_write_set_format_zip(writer.get()) != ARCHIVE_OK) return false;
    // Leaves the last block unpadded, so the file ends where the ZIP data ends.
    archive_write_set_bytes_in_last_block(writer.get(), 1);
    if (archive_write_open_fd(writer.get(), fd) != ARCHIVE_OK) return false;
    for (const Entry& entry : entries)
        if (!writeEntry(writer.get(), entry)) return false;
    // Closing writes the ZIP's central directory, so its result decides success. The early returns
    // above leave the cleanup to the `Writer` deleter.
    return archive_write_close(writer.get()) == ARCHIVE_OK;
}

// O_EXCL makes an existing file or link at `path` an error rather than something to overwrite. The
// descriptor is closed whether or not the writing worked, and a failed close also counts as a
// failed package, since late write errors can show up there.
void writePackage(const std::filesystem::path& path, const std::vector<Entry>& entries) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw systemError("Couldn’t create " + path.string());
    bool written = fchmod(fd, 0600) == 0 && writeZip(fd, entries);
    if (::close(fd) != 0) written = false;
    if (!written) throw Failure::packagingFailed();
}

// Only the name and description of a tool reach the manifest.
JSONValue toolList(const std::vector<MCPTool>& tools) {
    JSONValue::Array list;
    list.reserve(tools.size());
    for (const MCPTool& tool : tools)
        list.push_back(JSONValue::object({{"name", tool.name}, {"description", tool.description}}));
    return list;
}

// The entries refer to this function's arguments, which the caller keeps alive until it returns.
// An empty icon adds no entry. The bridge gets 0755 because it has to be executable once unpacked,
// while the other files are plain data.
std::filesystem::path makeIn(const std::filesystem::path& folder, const std::string& manifestText,
                             const std::string& bridge, const std::string& icon) {
    std::vector<Entry> entries{{"manifest.json", manifestText, 0644}};
    if (!icon.empty()) entries.push_back({"icon.png", icon, 0644});
    entries.push_back({kBridgeEntry, bridge, 0755});
    std::filesystem::path package = folder / kPackageName;
    writePackage(package, entries);
    return package;
}

}  // namespace

Failure Failure::missingBridge() {
    return Failure("This copy of Tesselwick is missing its Claude helper. Reinstall Tesselwick.");
}

Failure Failure::packagingFailed() { return Failure("Couldn’t package the extension for Claude."); }

Failure Failure::notInstalled() {
    return Failure("Claude isn’t installed. Get it from " + std::string(kDownloadAddress) + ", then try again.");
}

// Follows the link to the running program, so the working directory and PATH play no part. If the
// link can't be read the result is empty, which `make` refuses as a missing bridge.
std::filesystem::path Bundle::bridgeBesideExecutable() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return program.parent_path() / "tesselwick-mcp";
}

// XDG_RUNTIME_DIR wins over TMPDIR. Only absolute values count: with the first unset and TMPDIR
// set to "tmp", the result is "/tmp".
std::filesystem::path temporaryRoot() {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(name);
        if (value && value[0] == '/') return value;
    }
    return "/tmp";
}

// The token is stored as the default of the `token` user setting, and the bridge's environment
// refers to that setting. The port is written in directly as text, 8080 as "8080", so a package
// keeps the port it was made with.
JSONValue manifest(std::string_view token, std::int64_t port, const std::vector<MCPTool>& tools,
                   std::string_view version) {
    std::string site(kMakerSite);
    return JSONValue::object({
        {"manifest_version", "0.3"},
        {"name", "tesselwick"},
        {"display_name", "Tesselwick"},
        {"version", version.empty() ? std::string(kFallbackVersion) : std::string(version)},
        {"description",
         "Find files and organize your Tesselwick boards. Tesselwick must be open, with Settings > AI Apps turned "
         "on."},
        {"author", JSONValue::object({{"name", "Brackmoor Studio"}, {"url", site}})},
        {"homepage", site},
        {"icon", "icon.png"},
        {"server", JSONValue::object({
                       {"type", "binary"},
                       {"entry_point", kBridgeEntry},
                       {"mcp_config", JSONValue::object({
                                          {"command", "${__dirname}/server/tesselwick-mcp"},
                                          {"args", JSONValue::Array{}},
                                          {"env", JSONValue::object({{"TESSELWICK_TOKEN", "${user_config.token}"},
                                                                     {"TESSELWICK_PORT", std::to_string(port)}})},
                                      })},
                   })},
        {"tools", toolList(tools)},
        {"user_config",
         JSONValue::object({{"token", JSONValue::object({
                                          {"type", "string"},
                                          {"title", "Tesselwick token"},
                                          {"description", "From Tesselwick Settings > AI Apps. Filled in for you."},
                                          {"sensitive", true},
                                          {"required", true},
                                          {"default", token},
                                      })}})},
        // The package carries a Linux program.
        {"compatibility", JSONValue::object({{"platforms", JSONValue::array({"linux"})}})},
    });
}

std::filesystem::path make(std::string_view token, std::int64_t port, const std::vector<MCPTool>& tools,
                           const Bundle& bundle) {
    // Checked before anything is created, so a missing bridge leaves no folder behind.
    if (!isExecutableFile(bundle.bridge)) throw Failure::missingBridge();
    std::string manifestText = manifest(token, port, tools, bundle.version).prettyEncoded();
    std::filesystem::path folder = makeWorkFolder();
    try {
        // The bridge bytes are a temporary that lives until this statement ends, by which time the
        // archive is written.
        std::filesystem::path package = makeIn(folder, manifestText, readFile(bundle.bridge), bundle.iconPNG);
        std::lock_guard lock(madeFolders().mutex);
        // The folder is listed only once its package is complete. If adding it throws, the catch
        // below removes it, so no folder stays on disk unlisted.
        madeFolders().paths.push_back(folder);
        return package;
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        throw;
    }
}

// On success the folder stays in place, since the desktop app reads the package from it;
// `removeMadeFolders` takes it away later.
void install(std::string_view token, std::int64_t port, const std::vector<MCPTool>& tools, const Bundle& bundle,
             Workspace& workspace) {
    std::optional<Workspace::Application> claude = workspace.findApplication(std::string(kDesktopEntryID));
    if (!claude) throw Failure::notInstalled();
    std::filesystem::path package = make(token, port, tools, bundle);
    // An entry whose program cannot be started is no installed app either.
    if (!workspace.open(package.string(), *claude)) {
        std::error_code ignored;
        // The package's parent is the work folder. Its path stays in the list, which does no harm:
        // removing an absent folder later is not an error.
        std::filesystem::remove_all(package.parent_path(), ignored);
        throw Failure::notInstalled();
    }
}

// Errors are ignored for each folder, so one that can't be removed doesn't keep the others. The
// list is cleared afterwards, so a second call has nothing to do.
void removeMadeFolders() {
    std::lock_guard lock(madeFolders().mutex);
    for (const std::filesystem::path& folder : madeFolders().paths) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    madeFolders().paths.clear();
}

}  // namespace ClaudeExtension

}  // namespace tesselwick
