#pragma once

#include <memory>

#include "Platform/ContentSearch.h"
#include "Runtime/CancelFlag.h"
#include "Runtime/MainLoop.h"
#include "Runtime/TaskToken.h"
#include "Runtime/Workers.h"

namespace tesselwick {

class SignalSources;

// A content search that walks the folders itself, one background walk per
// run: roots in the given order, depth first, names in plain text order;
// hidden entries, build folders and links left out. Text and code files are
// read here; PDF and word-processing text comes from `documents` (the media
// helper), so a malformed document costs only its own text. Always
// completes with what it found, at most kMaxResults paths.
class WalkingContentSearch final : public ContentSearch {
public:
    WalkingContentSearch(std::shared_ptr<MainLoop> loop, std::shared_ptr<Workers> workers,
                         std::shared_ptr<SignalSources> documents);

    void run(std::string_view text, std::vector<std::string> scopes, Completion completion) override;
    void cancel() override;

    // The walk itself, on the calling thread: the paths under `scopes` whose
    // text contains the already folded `needle`, until `flag` is raised.
    static std::vector<std::string> walk(const std::string& needle, const std::vector<std::string>& scopes,
                                         SignalSources* documents, const CancelFlag& flag);

private:
    std::shared_ptr<MainLoop> loop_;
    std::shared_ptr<Workers> workers_;
    std::shared_ptr<SignalSources> documents_;
    std::shared_ptr<CancelFlag> flag_;
    std::shared_ptr<TaskToken> token_;
};

}  // namespace tesselwick
