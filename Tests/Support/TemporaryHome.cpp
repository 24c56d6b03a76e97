// Linked into every test program: the program runs under a home folder of its
// own, made before main() and removed at its exit, so what the libraries under
// test keep in a user's home (Qt's file dialog settings, caches) never lands in
// the real one. Tests that need a particular home still set their own.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class TemporaryHome {
public:
    TemporaryHome() {
        std::error_code error;
        std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        if (error) temporary = "/tmp";
        std::string pattern = (temporary / "tesselwick-test-home-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();  // better no run than one in the real home
        path_ = pattern;
        setenv("HOME", path_.c_str(), 1);
        const std::pair<const char*, const char*> folders[] = {{"XDG_CONFIG_HOME", ".config"},
                                                               {"XDG_DATA_HOME", ".local/share"},
                                                               {"XDG_CACHE_HOME", ".cache"},
                                                               {"XDG_STATE_HOME", ".local/state"}};
        for (const auto& [name, folder] : folders) setenv(name, (path_ / folder).c_str(), 1);
    }
    ~TemporaryHome() {
        // A forked child that exits normally leaves the folder to its parent.
        if (getpid() != owner_) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

private:
    std::filesystem::path path_;
    pid_t owner_ = getpid();
};

const TemporaryHome home;

}  // namespace
