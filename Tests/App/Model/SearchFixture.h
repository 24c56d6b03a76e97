#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ControllerFixture.h"
#include "Foundation/TextTrimming.h"
#include "Platform/ContentSearch.h"

namespace tesselwick::testing {

// Attributes by path, for loose cards whose files need not exist.
class TableFileInfoReader final : public FileInfoReader {
public:
    std::map<std::string, FileInfo> infos;
    std::optional<FileInfo> readEntry(int, const std::string&, std::string path) const override {
        auto found = infos.find(path);
        return found == infos.end() ? std::nullopt : std::optional(found->second);
    }
    // The card, its file a text file of this name (and date).
    CanvasItem add(CanvasItem card, const std::string& name, std::optional<Date> modified) {
        FileInfo info;
        info.path = *card.path;
        info.name = name;
        info.category = FileCategory::text;
        info.modified = modified;
        infos[info.path] = info;
        return card;
    }
};

// Runs the loop a second on and every worker job, and what they post, until none are left.
inline void runUntilIdle(ManualLoop& loop, ManualWorkers& workers) {
    loop.advance(1);
    while (workers.pending() > 0) {
        workers.runAll();
        loop.runPending();
    }
}

// Records each run; the test answers the latest with answer().
class ScriptedContentSearch final : public ContentSearch {
public:
    struct Run {
        std::string text;
        std::vector<std::string> scopes;
        Completion completion;
        bool cancelled = false;
    };
    std::vector<Run> runs;
    int cancels = 0;

    void run(std::string_view text, std::vector<std::string> scopes, Completion completion) override {
        cancel();
        runs.push_back({std::string(text), scopes, completion});
        if (trimmingSpacesAndTabs(text).size() < kMinimumLength || scopes.empty()) completion({});
    }
    void cancel() override {
        ++cancels;
        if (!runs.empty()) runs.back().cancelled = true;
    }
    void answer(const std::vector<std::string>& paths) {
        Run& last = runs.back();
        if (!last.cancelled) last.completion(paths);
    }
};

// A board of loose file cards with chosen attributes; batches read for
// meaning are recorded and answered by words of their names.
class SearchFixture : public ControllerFixture {
public:
    std::shared_ptr<TableFileInfoReader> table = std::make_shared<TableFileInfoReader>();
    std::shared_ptr<ScriptedContentSearch> content = std::make_shared<ScriptedContentSearch>();
    std::vector<std::vector<FileRef>> batches;
    // Files whose reading gives no point.
    std::set<UUID> unreadable;
    // What a file means, when not the words of its name.
    std::map<UUID, std::string> meaningText;

    SearchFixture() { fileInfoReader = table; }

    ControllerServices searchServices() const {
        ControllerServices s = services();
        auto shared = content;
        s.contentSearch = [shared] { return std::make_unique<Forwarding>(shared); };
        s.meaningReader = [this](const MapOrganizer& organizer, const std::vector<FileRef>& batch,
                                 const MapOrganizer::IsCancelled& isCancelled) -> std::optional<MapOrganizer::Analysis> {
            const_cast<SearchFixture*>(this)->batches.push_back(batch);
            if (isCancelled()) return std::nullopt;
            MapOrganizer::Analysis analysis;
            for (const FileRef& ref : batch) {
                if (unreadable.contains(ref.id)) continue;
                auto text = meaningText.find(ref.id);
                const std::string& name = ref.info.name;
                auto vector = organizer.builder.queryEmbedding(
                    text != meaningText.end() ? text->second : name.substr(0, name.rfind('.')));
                if (!vector) continue;
                analysis.points.push_back({ref.id, *vector, {}, ref.info.category});
                analysis.meaning[ref.id] = *vector;
                analysis.snippets[ref.id] = "excerpt of " + ref.info.name;
            }
            return analysis;
        };
        return s;
    }

    // A file card numbered n whose file has this name (and date).
    CanvasItem named(int n, const std::string& name, std::optional<UUID> parent = std::nullopt,
                     std::optional<Date> modified = Date{700000000}) {
        return table->add(file(n, {{double(n) * 210, 0}, {200, 214}}, parent), name, modified);
    }

    std::shared_ptr<BoardController> openSearchBoard() {
        auto controller = BoardController::make(record, store, searchServices());
        controller->setCanvas(canvas);
        return controller;
    }

    // Lets the index rebuild run and reads every batch.
    void settle() { runUntilIdle(*loop, *workers); }

    std::size_t highlightRedraws() const {
        return static_cast<std::size_t>(std::count(canvas->calls.begin(), canvas->calls.end(), "highlightChanged"));
    }

private:
    class Forwarding final : public ContentSearch {
    public:
        explicit Forwarding(std::shared_ptr<ScriptedContentSearch> target) : target_(std::move(target)) {}
        void run(std::string_view text, std::vector<std::string> scopes, Completion completion) override {
            target_->run(text, std::move(scopes), std::move(completion));
        }
        void cancel() override { target_->cancel(); }

    private:
        std::shared_ptr<ScriptedContentSearch> target_;
    };
};

}  // namespace tesselwick::testing
