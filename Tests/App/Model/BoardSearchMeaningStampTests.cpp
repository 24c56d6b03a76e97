#include <gtest/gtest.h>

#include <sys/time.h>

#include "SourcesFixture.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

class BoardSearchMeaningStamps : public SourcesFixture, public ::testing::Test {
protected:
    std::vector<std::vector<std::string>> batches;  // names read, per batch

    // Replaces the meaning reader and keeps the fixture's other services. A file's text is not
    // looked at; each one gets the same vector.
    ControllerServices countingServices() {
        ControllerServices s = services();
        s.meaningReader = [this](const MapOrganizer&, const std::vector<FileRef>& batch,
                                 const MapOrganizer::IsCancelled&) -> std::optional<MapOrganizer::Analysis> {
            std::vector<std::string> names;
            MapOrganizer::Analysis analysis;
            for (const FileRef& ref : batch) {
                names.push_back(ref.info.name);
                analysis.points.push_back({ref.id, {1, 0}, {}, ref.info.category});
            }
            batches.push_back(names);
            return analysis;
        };
        return s;
    }
    // Several rounds, because finished work can start more: a scan's result changes the board,
    // which then schedules the reading. One round would stop between the two.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            loop->advance(1);
            workers->runAll();
            loop->runPending();
        }
    }
};

}  // namespace

TEST_F(BoardSearchMeaningStamps, OnlyAFileWithANewDateIsReadAgain) {
    tree.file("Docs/a.txt", "alpha");
    tree.file("Docs/b.txt", "beta");
    auto controller = BoardController::make(record, store, countingServices());
    controller->addSources({tree.path("Docs")}, true);
    settle();
    ASSERT_EQ(batches, (std::vector<std::vector<std::string>>{{"a.txt", "b.txt"}}));

    controller->rescan(sourceID(*controller, 0), false);
    settle();
    EXPECT_EQ(batches.size(), 1u) << "unchanged files are not read again";

    // The date is set outright, since rewriting the file at once might leave too small a
    // difference. It lies before the file's creation, so a changed date is enough and it need not
    // be later.
    const timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimes(tree.path("Docs/b.txt").c_str(), times), 0);
    controller->rescan(sourceID(*controller, 0), false);
    settle();
    EXPECT_EQ(batches, (std::vector<std::vector<std::string>>{{"a.txt", "b.txt"}, {"b.txt"}}));
}
