#pragma once

#include <sys/stat.h>

#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <unordered_map>

#include "Map/SignalSources.h"
#include "Platform/ContentIndex.h"
#include "Platform/ExcerptShelf.h"
#include "Runtime/CancelFlag.h"

namespace tesselwick {

// Brings one file's text into the content index as the file is now, for
// everyone who needs it: the board's reading, the indexer and every search.
// A file the index holds at its current stamp costs one look; any other is
// read once however many threads ask at once (later askers wait for the read
// in flight and share what it found) and kept at once, so a reader that is
// stopped later keeps what was read. Symbolic links are not indexed. While
// the index is not working nothing is read. One per index; any thread but
// the main one.
class ContentReader {
public:
    // What one bringing found.
    struct Reading {
        enum class Outcome {
            skipped,      // not indexed: no text kind, a link, gone, or the index is not working
            held,         // the index held it as it is now
            stored,       // read just now; its text is kept
            noText,       // read just now; it gave no text, and that is kept
            unavailable,  // could not be read now; nothing kept, worth asking again
        };
        Outcome outcome = Outcome::skipped;
        // After a whole PDF decode with text: its page count and first pages.
        std::optional<SignalSources::PDFText> pdfExcerpt;
        // After a whole word-processing decode with text: its beginning.
        std::optional<std::string> documentExcerpt;
    };

    // Who asks: the board wants a document's excerpt even when the index
    // holds its text; a search wants the text kept.
    enum class Asker { board, search };

    static constexpr std::size_t kExcerptPages = 2;
    static constexpr std::size_t kExcerptBytes = 64u << 10;

    ContentReader(std::shared_ptr<ContentIndex> index, std::shared_ptr<SignalSources> documents);
    ContentReader(const ContentReader&) = delete;
    ContentReader& operator=(const ContentReader&) = delete;

    ContentIndex& index() const { return *index_; }
    SignalSources* documents() const { return documents_.get(); }

    // A file as content search sees it: regular files only, a link not followed.
    static std::optional<struct stat> statusOf(const std::string& path);

    // Brings the file at `path` up to date in the index. None when `flag` was
    // raised while waiting for another thread's read of it. The board is
    // given the excerpt of a document a search read before it, if kept.
    std::optional<Reading> bring(const std::string& path, const CancelFlag& flag, Asker asker = Asker::search);

private:
    std::optional<Reading> awaitFlight(std::shared_future<Reading> flight, const CancelFlag& flag);
    Reading readNow(const std::string& path, Asker asker);
    Reading decode(const std::string& path, ContentIndex::Stamp stamp);
    Reading keepPlain(const std::string& path, ContentIndex::Stamp stamp);
    Reading keepPDF(const std::string& path, ContentIndex::Stamp stamp);
    Reading keepDocument(const std::string& path, ContentIndex::Stamp stamp);
    Reading failed(const std::string& path, ContentIndex::Stamp stamp, SignalSources::TextFailure failure);
    void keep(const std::string& path, ContentIndex::Stamp stamp, std::string text);

    std::shared_ptr<ContentIndex> index_;
    std::shared_ptr<SignalSources> documents_;
    std::mutex lock_;
    std::unordered_map<std::string, std::shared_future<Reading>> inFlight_;
    ExcerptShelf excerpts_;
    // Whole texts held at once (read, folded, waiting for the writer): up to
    // three copies of 8 MiB each, so their number is bounded, not the threads'.
    std::counting_semaphore<> texts_{4};
};

}  // namespace tesselwick
