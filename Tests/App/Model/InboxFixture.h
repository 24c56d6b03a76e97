#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SourcesFixture.h"

namespace tesselwick::testing {

// A board of one scanned folder whose newer files wait in the Inbox.
class InboxFixture : public SourcesFixture {
public:
    std::shared_ptr<BoardController> controller;

    // One scanned file on the board, then `names` added by a rescan: they land in the Inbox.
    void openWithInbox(const std::vector<std::string>& names) {
        tree.file("Docs/old.txt");
        controller = openBoard();
        controller->addSources({tree.path("Docs")}, true);
        runScans();
        for (const std::string& name : names) tree.file("Docs/" + name);
        controller->rescan(sourceID(*controller, 0), false);
        runScans();
        loop->advance(5);
        canvas->calls.clear();
    }
    void finishWork() {
        workers->runAll();
        loop->runPending();
    }
};

}  // namespace tesselwick::testing
