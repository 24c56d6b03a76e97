/*
 * Pools helper processes and turns each request into a blocking exchange with one of them. A call
 * draws an id in ask, gets a Worker from takeWorker, sends the request and sleeps in exchange
 * until the helper's reading thread fills the Channel or marks it exited. giveBack then keeps the
 * Worker for reuse or frees its slot. mutex_ guards the pool's lists and counters, while each
 * Channel has its own mutex, so waiting for an answer doesn't block other calls. The public
 * methods differ in the request they build and the checks they make on the answer.
 */
#include "Platform/Media/HelperSignalSources.h"

#include <chrono>

#include "Platform/Media/MediaLimits.h"
#include "Platform/Media/SchedulerTimes.h"

namespace tesselwick {

namespace {

// What a helper's reading thread hands over; shared so that a late callback
// never touches a worker that is gone.
struct Channel {
    // Guards the fields below, which the reading thread writes and the calling thread reads.
    std::mutex mutex;
    std::condition_variable changed;
    // Room for one answer: a second one arriving before the first is taken replaces it.
    std::optional<MediaAnswer> answer;
    // Never goes back to false, so a wait that begins after the helper ended returns at once.
    bool exited = false;
};

}  // namespace

// One pool slot's helper. A Worker belongs either to idle_ or to the one thread that took it out,
// so apart from the channel its fields need no lock.
struct HelperSignalSources::Worker {
    std::shared_ptr<Channel> channel = std::make_shared<Channel>();
    // Null when the program could not be started; exchange checks for this first.
    std::unique_ptr<MediaHelperProcess> process;
    int served = 0;  // answers given so far
    std::chrono::steady_clock::time_point idleSince;
    std::optional<SchedulerTimes> sentAt;  // the helper's times when the request in hand was sent
};

bool HelperSignalSources::hasExited(Worker& worker) {
    std::lock_guard lock(worker.channel->mutex);
    return worker.channel->exited;
}

// At least one helper is allowed, since with 0 the wait in takeWorker could never be satisfied. A
// negative idleSeconds counts as 0. The thread member is declared last in the class because it
// starts running here and at once uses mutex_, idle_ and stopping_, which must exist by then.
HelperSignalSources::HelperSignalSources(std::string program, std::size_t maxHelpers, double timeoutSeconds,
                                         double idleSeconds)
    : program_(std::move(program)),
      maxHelpers_(std::max<std::size_t>(1, maxHelpers)),
      timeoutSeconds_(timeoutSeconds),
      idleTime_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(std::max(0.0, idleSeconds)))),
      idleEnder_([this] { endIdleHelpers(); }) {}

// No call may still be running. Helpers left in idle_ are killed when that member is destroyed,
// after the thread that also uses it has been joined.
HelperSignalSources::~HelperSignalSources() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex: otherwise endIdleHelpers could test the flag, miss the notification
        // and then sleep on, and the join would hang.
        stopping_ = true;
    }
    idleChanged_.notify_all();
    idleEnder_.join();
}

std::size_t HelperSignalSources::helpersStarted() const {
    std::lock_guard lock(mutex_);
    // Counted before the start is tried, so failed starts are included.
    return started_;
}

std::size_t HelperSignalSources::helpersRunning() const {
    std::lock_guard lock(mutex_);
    // Counts slots in use: busy and idle helpers, and those still being started or ended.
    return running_;
}

// Ends helpers that have idled for idleTime_, off the callers' threads. Calls
// take the most recently idle helper, so the pool shrinks to what its callers
// keep busy.
void HelperSignalSources::endIdleHelpers() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // After each wake the loop looks at stopping_ and the list afresh, as a call may have
        // taken the helper that was being waited for.
        if (idle_.empty()) {
            idleChanged_.wait(lock);
            continue;
        }
        // The front has idled longest, because giveBack appends and takeWorker removes from the
        // back. With an idle time of 30 s, a helper given back at second 100 is due at second 130.
        const auto due = idle_.front()->idleSince + idleTime_;
        if (std::chrono::steady_clock::now() < due) {
            idleChanged_.wait_until(lock, due);
            continue;
        }
        std::unique_ptr<Worker> ended = std::move(idle_.front());
        idle_.erase(idle_.begin());
        // Waiting for a process to die can take a while; without the mutex, other calls can go on
        // taking and returning helpers.
        lock.unlock();
        ended.reset();  // kills the helper and waits for it
        lock.lock();
        // Its slot counts until it is gone, so helpers never outnumber maxHelpers_.
        --running_;
        available_.notify_one();
    }
}

std::unique_ptr<HelperSignalSources::Worker> HelperSignalSources::takeWorker() {
    std::unique_lock lock(mutex_);
    // Idle helpers count in running_ too. With maxHelpers_ 2 and both busy, the call sleeps here
    // until giveBack adds to idle_ or lowers running_.
    available_.wait(lock, [&] { return !idle_.empty() || running_ < maxHelpers_; });
    if (!idle_.empty()) {
        std::unique_ptr<Worker> worker = std::move(idle_.back());
        idle_.pop_back();
        return worker;
    }
    // The slot is reserved before unlocking, so that two callers can't both claim the last one
    // while a process is being started outside the lock.
    ++running_;
    ++started_;
    lock.unlock();
    auto worker = std::make_unique<Worker>();
    // Held weakly by both callbacks: once the Worker's channel is gone, lock() gives null and the
    // event is dropped.
    std::weak_ptr<Channel> channel = worker->channel;
    MediaHelperProcess::Events events{
        [channel](MediaAnswer answer) {
            if (auto shared = channel.lock()) {
                std::lock_guard guard(shared->mutex);
                shared->answer = std::move(answer);
                shared->changed.notify_all();
            }
        },
        [channel] {
            if (auto shared = channel.lock()) {
                std::lock_guard guard(shared->mutex);
                shared->exited = true;
                shared->changed.notify_all();
            }
        }};
    // A failed start leaves process null but keeps the slot taken; ask frees it through
    // giveBack(nullptr).
    worker->process = MediaHelperProcess::start(program_, std::move(events));
    return worker;
}

// A Worker goes to the back of idle_, stamped with the current time, which keeps the list sorted
// by idle time. Null frees the slot instead. Either way one waiting call can proceed.
void HelperSignalSources::giveBack(std::unique_ptr<Worker> worker) {
    std::lock_guard lock(mutex_);
    if (worker) {
        worker->idleSince = std::chrono::steady_clock::now();
        idle_.push_back(std::move(worker));
        idleChanged_.notify_one();
    } else {
        --running_;
    }
    available_.notify_one();
}

HelperSignalSources::Exchange HelperSignalSources::exchange(Worker& worker, const MediaRequest& request) {
    // Nothing has looked at the file yet, so the failure isn't blamed on it.
    if (!worker.process) return {std::nullopt, false, false, TextFailure::unavailable};
    if (hasExited(worker) || !worker.process->send(request)) {
        // failedByItself is false until the process has been reaped, so a send that fails before
        // then also gives unavailable.
        return {std::nullopt, true, false, worker.process->failedByItself() ? TextFailure::noText : TextFailure::unavailable};
    }
    // Measured anew for each request, so that time spent on earlier ones doesn't count in
    // whyTimedOut.
    worker.sentAt = SchedulerTimes::of(worker.process->pid());
    Channel& channel = *worker.channel;
    std::unique_lock lock(channel.mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds_);
    // The condition is tested before sleeping, so an answer that came before the lock was taken
    // isn't missed.
    channel.changed.wait_until(lock, deadline, [&] { return channel.answer || channel.exited; });
    // Worked out while the lock is held, since the reading thread may change both fields as soon
    // as it is released.
    const bool silent = !channel.answer && !channel.exited;
    // The third value is set whenever the helper hasn't exited, even with an answer. ask reads it
    // after finding no matching answer, so a reply with another id isn't retried either.
    Exchange result{std::nullopt, channel.exited, !channel.exited};
    if (channel.answer && channel.answer->id == request.id) result.answer = std::move(channel.answer);
    // Moving from an optional leaves it engaged. Without the reset the next request's wait would
    // end at once on the emptied answer.
    channel.answer.reset();
    lock.unlock();
    if (silent) {
        result.failure = whyTimedOut(worker);
    } else if (result.exited && !result.answer) {
        // The process is reaped before the exited callback runs, so its exit status is known here.
        // A crash counts against the file, an exit of its own accord doesn't.
        result.failure = worker.process->failedByItself() ? TextFailure::noText : TextFailure::unavailable;
    }
    return result;
}

// A helper that used its time, computing or blocked on its own, hung on the
// file; one kept from a CPU by others ran out of time on a busy machine.
// Without the kernel's figures the hang counts as the file's.
SignalSources::TextFailure HelperSignalSources::whyTimedOut(Worker& worker) const {
    const std::optional<SchedulerTimes> now = SchedulerTimes::of(worker.process->pid());
    if (!now || !worker.sentAt) return TextFailure::noText;
    return now->since(*worker.sentAt).keptWaiting(timeoutSeconds_) ? TextFailure::unavailable : TextFailure::noText;
}

HelperSignalSources::Outcome HelperSignalSources::ask(MediaRequest request) {
    {
        std::lock_guard lock(mutex_);
        // The id is drawn once and kept for a second try; it replaces the 0 the callers fill in.
        request.id = nextID_++;
    }
    // Two rounds at most, the second after a helper that had served before exited without
    // answering.
    for (int attempt = 0;; ++attempt) {
        std::unique_ptr<Worker> worker = takeWorker();
        const bool reused = worker->served > 0;
        Exchange result = exchange(*worker, request);
        const bool healthy = result.answer && !result.exited;
        if (healthy) {
            ++worker->served;
            giveBack(std::move(worker));
            return {std::move(result.answer)};
        }
        // A helper that failed, timed out or answered out of turn is killed
        // (its destructor waits for it) and replaced on a later call.
        giveBack(nullptr);
        // The helper answered and then exited: the answer still counts, though the helper isn't
        // kept.
        if (result.answer) return {std::move(result.answer)};
        // A kept helper may have ended while idle: one more try on a fresh one.
        // A timeout is never tried again.
        if (!reused || attempt > 0 || result.timedOut) return {std::nullopt, result.failure};
    }
}

std::optional<Bitmap> HelperSignalSources::bitmap(const PixelImagePointer& image) {
    if (!image) return std::nullopt;
    Bitmap result{image->width(), image->height(), {}};
    result.rgb.reserve(static_cast<std::size_t>(image->width()) * image->height() * 3);
    for (int y = 0; y < image->height(); ++y) {
        const std::uint32_t* row = image->row(y);
        for (int x = 0; x < image->width(); ++x) {
            const std::uint32_t p = row[x];
            // A premultiplied colour is at most its alpha, so the sum stays within 255. For
            // 0x80400000 alpha is 128 and white 127: red becomes 64 + 127 = 191, green and blue
            // 127.
            const unsigned white = 255 - (p >> 24);  // premultiplied colour over white
            for (int shift : {16, 8, 0}) result.rgb.push_back(static_cast<std::uint8_t>(((p >> shift) & 0xff) + white));
        }
    }
    return result;
}

PixelImagePointer HelperSignalSources::pixelImage(const Bitmap& bitmap) {
    // The size must match exactly, as the loop below indexes rgb by pixel without further checks.
    if (bitmap.width < 1 || bitmap.height < 1 || bitmap.width > MediaLimits::kMaxBox ||
        bitmap.height > MediaLimits::kMaxBox ||
        bitmap.rgb.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height * 3)
        return nullptr;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(bitmap.width) * bitmap.height * 4);
    auto* words = reinterpret_cast<std::uint32_t*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size() / 4; ++i) {
        const std::uint8_t* p = &bitmap.rgb[i * 3];
        // Opaque, with red in the higher bits: bytes 1, 2, 3 become 0xff010203.
        words[i] = 0xff000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }
    return PixelImage::make(bitmap.width, bitmap.height, bitmap.width * 4, std::move(bytes));
}

std::optional<Bitmap> HelperSignalSources::thumbnail(const std::string& path, int maxPixelSize) {
    // Out-of-range sizes are clamped, not refused: 0 asks for 1 pixel.
    const int box = std::clamp(maxPixelSize, 1, MediaLimits::kMaxBox);
    const auto answer = ask({0, MediaRequestKind::signalThumbnail, path, box, 0, nullptr}).answer;
    return answer && answer->status == MediaAnswerStatus::image ? bitmap(answer->image) : std::nullopt;
}

std::optional<Bitmap> HelperSignalSources::pdfPage(const std::string& path, int box) {
    const auto answer =
        ask({0, MediaRequestKind::pdfPage, path, std::clamp(box, 1, MediaLimits::kMaxBox), 0, nullptr}).answer;
    return answer && answer->status == MediaAnswerStatus::image ? bitmap(answer->image) : std::nullopt;
}

std::optional<SignalSources::PDFText> HelperSignalSources::pdfText(const std::string& path) {
    return readPDFText(path, 0).text;
}

std::optional<SignalSources::PDFText> HelperSignalSources::wholePDFText(const std::string& path) {
    return readPDFText(path, 1).text;
}

SignalSources::TextRead<SignalSources::PDFText> HelperSignalSources::readWholePDFText(const std::string& path) {
    return readPDFText(path, 1);
}

std::optional<std::string> HelperSignalSources::documentText(const std::string& path) {
    return readDocumentText(path, 0).text;
}

std::optional<std::string> HelperSignalSources::wholeDocumentText(const std::string& path) {
    return readDocumentText(path, 1).text;
}

SignalSources::TextRead<std::string> HelperSignalSources::readWholeDocumentText(const std::string& path) {
    return readDocumentText(path, 1);
}

// `box` 1 asks the helper for the whole text instead of an excerpt.
SignalSources::TextRead<SignalSources::PDFText> HelperSignalSources::readPDFText(const std::string& path, int box) {
    const Outcome outcome = ask({0, MediaRequestKind::pdfText, path, box, 0, nullptr});
    const auto& answer = outcome.answer;
    if (!answer) return {std::nullopt, outcome.failure};
    if (answer->couldNotOpenFile()) return {std::nullopt, TextFailure::unavailable};
    // Written as !(x >= 0) so that NaN is refused too. The upper bound keeps the cast to int below
    // in range, as converting a larger double would be undefined.
    if (answer->status != MediaAnswerStatus::texts || !(answer->seconds >= 0) || answer->seconds > 1e9) return {};
    PDFText text{static_cast<int>(answer->seconds), {}};
    for (const MediaText& page : answer->texts) text.pages.push_back(page.text);
    return {std::move(text)};
}

SignalSources::TextRead<std::string> HelperSignalSources::readDocumentText(const std::string& path, int box) {
    const Outcome outcome = ask({0, MediaRequestKind::documentText, path, box, 0, nullptr});
    const auto& answer = outcome.answer;
    if (!answer) return {std::nullopt, outcome.failure};
    if (answer->couldNotOpenFile()) return {std::nullopt, TextFailure::unavailable};
    // A document's text comes as exactly one entry; an empty list or several give no text.
    if (answer->status != MediaAnswerStatus::texts || answer->texts.size() != 1) return {};
    return {answer->texts.front().text};
}

std::optional<std::vector<SignalSources::RecognizedLine>> HelperSignalSources::recognizeLines(const Bitmap& image) {
    PixelImagePointer pixels = pixelImage(image);
    if (!pixels) return std::nullopt;
    // The pixels travel in the request, so the path stays empty.
    const auto answer = ask({0, MediaRequestKind::recognizeLines, "", 0, 0, std::move(pixels)}).answer;
    if (!answer || answer->status != MediaAnswerStatus::texts) return std::nullopt;
    // An answer without entries gives an empty list, which differs from the nullopt of a failed
    // request.
    std::vector<RecognizedLine> lines;
    for (const MediaText& line : answer->texts) lines.push_back({line.text, static_cast<float>(line.score)});
    return lines;
}

}  // namespace tesselwick
