#include "Platform/ContentReader.h"

#include <fcntl.h>

#include <chrono>

#include "Foundation/SearchFolding.h"
#include "Platform/ContentText.h"

namespace tesselwick {

namespace {

using Outcome = ContentReader::Reading::Outcome;

// A waiter looks at its flag this often while another thread reads.
constexpr auto kFlagInterval = std::chrono::milliseconds(20);

// A reading that found only this.
ContentReader::Reading just(Outcome outcome) {
    ContentReader::Reading reading;
    reading.outcome = outcome;
    return reading;
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where the text is cut to at most `limit` bytes, never inside a character.
std::size_t cutPoint(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    std::size_t end = limit;
    while (end > 0 && isContinuationByte(text[end])) --end;
    return end;
}

// The pages as one text, a line break after each so no word runs from one
// page into the next; the pages are given up as they are joined.
std::string joinedPages(std::vector<std::string>& pages) {
    std::size_t size = 0;
    for (const std::string& page : pages) size += page.size() + 1;
    std::string joined;
    joined.reserve(size);
    for (std::string& page : pages) {
        joined.append(page).append("\n");
        std::string().swap(page);
    }
    return joined;
}

// Gives the read to its waiters and takes it off the flights, however the read ended.
class Landing {
public:
    Landing(std::mutex& lock, std::unordered_map<std::string, std::shared_future<ContentReader::Reading>>& flights,
            const std::string& path, std::promise<ContentReader::Reading>& promise)
        : lock_(lock), flights_(flights), path_(path), promise_(promise) {}
    ~Landing() {
        {
            std::lock_guard guard(lock_);
            flights_.erase(path_);
        }
        // Set after the flight is gone: a later asker finds the index written.
        promise_.set_value(std::move(reading));
    }
    ContentReader::Reading reading = just(Outcome::unavailable);

private:
    std::mutex& lock_;
    std::unordered_map<std::string, std::shared_future<ContentReader::Reading>>& flights_;
    const std::string& path_;
    std::promise<ContentReader::Reading>& promise_;
};

}  // namespace

ContentReader::ContentReader(std::shared_ptr<ContentIndex> index, std::shared_ptr<SignalSources> documents)
    : index_(std::move(index)), documents_(std::move(documents)) {}

std::optional<struct stat> ContentReader::statusOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return status;
}

std::optional<ContentReader::Reading> ContentReader::bring(const std::string& path, const CancelFlag& flag,
                                                          Asker asker) {
    if (ContentText::kindOf(path) == ContentText::Kind::none || !index_->isWorking()) return Reading{};
    std::promise<Reading> promise;
    {
        std::unique_lock guard(lock_);
        if (auto flight = inFlight_.find(path); flight != inFlight_.end()) {
            std::shared_future<Reading> shared = flight->second;
            guard.unlock();
            std::optional<Reading> sharedReading = awaitFlight(std::move(shared), flag);
            // The board has the excerpt from the read it waited for.
            if (sharedReading && asker == Asker::board) excerpts_.drop(path);
            return sharedReading;
        }
        // Taken before the index is looked at, so a read that lands meanwhile is seen.
        inFlight_.emplace(path, promise.get_future().share());
    }
    Landing landing(lock_, inFlight_, path, promise);
    landing.reading = readNow(path, asker);
    return landing.reading;
}

std::optional<ContentReader::Reading> ContentReader::awaitFlight(std::shared_future<Reading> flight,
                                                                 const CancelFlag& flag) {
    while (flight.wait_for(kFlagInterval) != std::future_status::ready) {
        if (flag.isCancelled()) return std::nullopt;
    }
    return flight.get();
}

ContentReader::Reading ContentReader::readNow(const std::string& path, Asker asker) {
    const std::optional<struct stat> status = statusOf(path);
    if (!status) {
        // Gone, or a link: nothing of it stays in the index.
        index_->remove({path});
        return Reading{};
    }
    const ContentIndex::Stamp stamp = ContentIndex::Stamp::of(*status);
    if (const auto entry = index_->entry(path); entry && entry->stamp == stamp) {
        Reading held = just(Outcome::held);
        if (asker != Asker::board) return held;
        if (std::optional<ExcerptShelf::Excerpt> excerpt = excerpts_.take(path, stamp)) {
            held.pdfExcerpt = std::move(excerpt->pdf);
            held.documentExcerpt = std::move(excerpt->document);
        }
        return held;
    }
    Reading reading = decode(path, stamp);
    if (asker == Asker::search) excerpts_.put(path, stamp, {reading.pdfExcerpt, reading.documentExcerpt});
    return reading;
}

ContentReader::Reading ContentReader::decode(const std::string& path, ContentIndex::Stamp stamp) {
    texts_.acquire();
    struct Release {
        std::counting_semaphore<>& texts;
        ~Release() { texts.release(); }
    } release{texts_};
    switch (ContentText::kindOf(path)) {
    case ContentText::Kind::plain:
        return keepPlain(path, stamp);
    case ContentText::Kind::pdf:
        return keepPDF(path, stamp);
    case ContentText::Kind::wordProcessing:
        return keepDocument(path, stamp);
    case ContentText::Kind::none:
        break;
    }
    return Reading{};
}

ContentReader::Reading ContentReader::keepPlain(const std::string& path, ContentIndex::Stamp stamp) {
    std::optional<std::string> text = ContentText::read(AT_FDCWD, path, path, ContentText::Kind::plain, nullptr);
    // A plain file that cannot be read now (no permission, gone) is read again later.
    if (!text) return just(Outcome::unavailable);
    keep(path, stamp, std::move(*text));
    return just(Outcome::stored);
}

ContentReader::Reading ContentReader::keepPDF(const std::string& path, ContentIndex::Stamp stamp) {
    if (!documents_) return Reading{};
    SignalSources::TextRead<SignalSources::PDFText> read = documents_->readWholePDFText(path);
    if (!read.text) return failed(path, stamp, read.failure);
    SignalSources::PDFText excerpt{read.text->pageCount, {}};
    for (std::size_t page = 0; page < std::min(kExcerptPages, read.text->pages.size()); ++page)
        excerpt.pages.push_back(read.text->pages[page]);
    keep(path, stamp, joinedPages(read.text->pages));
    return Reading{Outcome::stored, std::move(excerpt), std::nullopt};
}

ContentReader::Reading ContentReader::keepDocument(const std::string& path, ContentIndex::Stamp stamp) {
    if (!documents_) return Reading{};
    SignalSources::TextRead<std::string> read = documents_->readWholeDocumentText(path);
    if (!read.text) return failed(path, stamp, read.failure);
    std::string excerpt = read.text->substr(0, cutPoint(*read.text, kExcerptBytes));
    keep(path, stamp, std::move(*read.text));
    return Reading{Outcome::stored, std::nullopt, std::move(excerpt)};
}

// Only the file's own failure is kept as "no text"; a helper that could not
// read it now leaves it to be read again.
ContentReader::Reading ContentReader::failed(const std::string& path, ContentIndex::Stamp stamp,
                                             SignalSources::TextFailure failure) {
    if (failure == SignalSources::TextFailure::unavailable) return just(Outcome::unavailable);
    index_->storeFolded(path, stamp, std::nullopt);
    return just(Outcome::noText);
}

void ContentReader::keep(const std::string& path, ContentIndex::Stamp stamp, std::string text) {
    text.resize(cutPoint(text, ContentIndex::kMaxTextBytes));
    std::string folded = foldedForSearch(text);
    std::string().swap(text);
    index_->storeFolded(path, stamp, std::move(folded));
}

}  // namespace tesselwick
