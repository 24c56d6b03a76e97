/*
 * Lends connections under one mutex: `readers_` owns them, while `idle_` only points at those not
 * lent out. Taking reuses the latest returned or opens another; giving back wakes one waiter.
 */
#include "Platform/ReaderPool.h"

#include <algorithm>

namespace tesselwick {

// A bound of 0 would leave the first take waiting forever.
ReaderPool::ReaderPool(std::string path, std::size_t maxReaders)
    : path_(std::move(path)), maxReaders_(std::max<std::size_t>(1, maxReaders)) {}

SQLiteDatabase& ReaderPool::take() {
    std::unique_lock guard(lock_);
    freed_.wait(guard, [&] { return !idle_.empty() || readers_.size() < maxReaders_; });
    if (!idle_.empty()) {
        SQLiteDatabase* reader = idle_.back();
        idle_.pop_back();
        return *reader;
    }
    readers_.push_back(std::make_unique<SQLiteDatabase>(path_));
    return *readers_.back();
}

void ReaderPool::giveBack(SQLiteDatabase& reader) {
    {
        std::lock_guard guard(lock_);
        idle_.push_back(&reader);
    }
    freed_.notify_one();
}

void ReaderPool::clear() {
    std::lock_guard guard(lock_);
    idle_.clear();
    readers_.clear();
}

}  // namespace tesselwick
