#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Persistence/SQLiteDatabase.h"

namespace tesselwick {

// Connections for reading one database from several threads at once: each
// caller gets one of its own, as write-ahead logging lets readers run side by
// side. One is opened when none is idle, up to a bound; past it callers wait.
class ReaderPool {
public:
    ReaderPool(std::string path, std::size_t maxReaders);

    // Runs `body` with a connection no other thread uses meanwhile.
    template <typename Body>
    auto with(Body body) -> decltype(body(std::declval<SQLiteDatabase&>())) {
        Lease lease(*this);
        return body(lease.reader);
    }
    // Closes every connection; none may be in use.
    void clear();

private:
    struct Lease {
        explicit Lease(ReaderPool& pool) : pool(pool), reader(pool.take()) {}
        ~Lease() { pool.giveBack(reader); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ReaderPool& pool;
        SQLiteDatabase& reader;
    };

    SQLiteDatabase& take();
    void giveBack(SQLiteDatabase& reader);

    std::string path_;
    std::size_t maxReaders_;
    std::mutex lock_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<SQLiteDatabase>> readers_;
    std::vector<SQLiteDatabase*> idle_;
};

}  // namespace tesselwick
