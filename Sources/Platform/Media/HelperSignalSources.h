#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Map/SignalSources.h"
#include "Platform/Media/MediaHelperProcess.h"
#include "Platform/Media/MediaHelperProtocol.h"

namespace tesselwick {

// File signals decoded by tesselwick-media-helper processes, so a file that
// crashes, hangs or exhausts a decoder costs only its own signal. Each call
// blocks its thread on one helper; up to `maxHelpers` run at once. A helper
// that dies, breaks the protocol or runs past the timeout is dropped and the
// call gives none; the next call starts a fresh one. A helper idle for
// `idleSeconds` ends, and the next call that needs it starts it again.
//
// The whole-text reads tell the file's own failure (the decoder found no
// text, the helper crashed or hung on it) from a read that could not be made
// now: no helper could start or it exited by itself, the file could not be
// opened, or the request ran out of time while the helper waited for a CPU
// more than it ran.
class HelperSignalSources : public SignalSources {
public:
    HelperSignalSources(std::string program, std::size_t maxHelpers, double timeoutSeconds = 120,
                        double idleSeconds = MediaHelperProcess::kIdleSeconds);
    ~HelperSignalSources() override;

    std::optional<Bitmap> thumbnail(const std::string& path, int maxPixelSize) override;
    std::optional<PDFText> pdfText(const std::string& path) override;
    std::optional<Bitmap> pdfPage(const std::string& path, int box) override;
    std::optional<std::string> documentText(const std::string& path) override;
    std::optional<PDFText> wholePDFText(const std::string& path) override;
    std::optional<std::string> wholeDocumentText(const std::string& path) override;
    TextRead<PDFText> readWholePDFText(const std::string& path) override;
    TextRead<std::string> readWholeDocumentText(const std::string& path) override;
    std::optional<std::vector<RecognizedLine>> recognizeLines(const Bitmap& image) override;

    // Helpers started so far, dropped ones included.
    std::size_t helpersStarted() const;
    std::size_t helpersRunning() const;

    static std::optional<Bitmap> bitmap(const PixelImagePointer& image);
    static PixelImagePointer pixelImage(const Bitmap& bitmap);

private:
    struct Worker;
    struct Exchange {
        std::optional<MediaAnswer> answer;
        bool exited = false;    // the helper is gone
        bool timedOut = false;  // no answer in time, helper still running
        TextFailure failure = TextFailure::noText;  // without an answer
    };
    // An answer, or why there is none.
    struct Outcome {
        std::optional<MediaAnswer> answer;
        TextFailure failure = TextFailure::noText;
    };
    Outcome ask(MediaRequest request);
    TextRead<PDFText> readPDFText(const std::string& path, int box);
    TextRead<std::string> readDocumentText(const std::string& path, int box);
    Exchange exchange(Worker& worker, const MediaRequest& request);
    TextFailure whyTimedOut(Worker& worker) const;
    static bool hasExited(Worker& worker);
    std::unique_ptr<Worker> takeWorker();
    void giveBack(std::unique_ptr<Worker> worker);
    void endIdleHelpers();

    std::string program_;
    std::size_t maxHelpers_;
    double timeoutSeconds_;
    std::chrono::steady_clock::duration idleTime_;
    mutable std::mutex mutex_;
    std::condition_variable available_;
    std::condition_variable idleChanged_;
    std::vector<std::unique_ptr<Worker>> idle_;  // the longest idle first
    bool stopping_ = false;
    std::size_t running_ = 0;
    std::size_t started_ = 0;
    std::uint64_t nextID_ = 1;
    std::thread idleEnder_;
};

}  // namespace tesselwick
