/*
 * Keeps one token in two places and runs the jobs that use them one at a time. enqueue adds a job
 * and starts runNext on a worker unless one is already draining the queue; mutex_ guards jobs_ and
 * running_. read asks the file before the secret store, while write tries the store first and
 * falls back to the file. Neither takes a lock, so both rely on being called from a queued job.
 */
#include "MCP/MCPTokenStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace tesselwick {

MCPTokenStore::MCPTokenStore(std::shared_ptr<SecretStore> secrets, std::filesystem::path dataFolder, Workers& workers)
    : secrets_(std::move(secrets)), dataFolder_(std::move(dataFolder)), workers_(workers) {}

void MCPTokenStore::enqueue(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (running_) return;
    running_ = true;
    // The captured self keeps the object alive until the queue is drained, so it must be owned by
    // a shared_ptr.
    workers_.run(Workers::Priority::userInitiated, [self = shared_from_this()] { self->runNext(); });
}

void MCPTokenStore::runNext() {
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(mutex_);
            // Emptiness is tested and running_ cleared under one lock: a job added meanwhile is
            // either seen here or starts a new drain.
            if (jobs_.empty()) {
                running_ = false;
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs without the lock, so a job may itself call enqueue.
        job();
    }
}

bool MCPTokenStore::isWellFormed(std::string_view token) {
    return token.size() == kTokenLength && std::all_of(token.begin(), token.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '-' || c == '_';
           });
}

std::optional<std::string> MCPTokenStore::read() {
    if (auto fromFile = readFile()) return fromFile;
    std::optional<std::string> stored = secrets_->read(std::string(kAccount));
    if (stored && isWellFormed(*stored)) return stored;
    return std::nullopt;
}

void MCPTokenStore::write(const std::string& token) {
    std::error_code ignored;
    if (secrets_->write(token, std::string(kAccount))) {
        // read prefers the file, so an older token left there would hide the one just stored.
        std::filesystem::remove(filePath(), ignored);
        return;
    }
    writeFile(token);
}

std::optional<std::string> MCPTokenStore::readFile() {
    int fd = ::open(filePath().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    // One byte more than a token: a longer file yields 44 characters and fails isWellFormed
    // instead of being cut to a valid-looking 43.
    std::string text(kTokenLength + 1, '\0');
    ssize_t count = -1;
    // A file that others could have written is not trusted.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 022) == 0)
        count = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (count < 0) return std::nullopt;
    text.resize(static_cast<std::size_t>(count));
    if (!isWellFormed(text)) return std::nullopt;
    return text;
}

void MCPTokenStore::writeFile(const std::string& token) {
    std::error_code error;
    std::filesystem::create_directories(dataFolder_, error);
    // A fresh file, never one planted there, swapped in whole.
    std::filesystem::path temporary = dataFolder_ / (std::string(kAccount) + ".new");
    std::filesystem::remove(temporary, error);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // A short write counts as failure, and the data is synced before the rename makes it the
    // current file.
    bool written = ::write(fd, token.data(), token.size()) == static_cast<ssize_t>(token.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || std::rename(temporary.c_str(), filePath().c_str()) != 0) std::filesystem::remove(temporary, error);
}

}  // namespace tesselwick
