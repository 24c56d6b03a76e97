#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Canvas/CanvasItem.h"
#include "Files/FileInfoReader.h"
#include "Map/SeededGenerator.h"
#include "Platform/ContentSearch.h"

// Stand-ins the board controller's benchmarks share.
namespace tesselwick::bench {

// Attributes for paths that need not exist.
class TableReader final : public FileInfoReader {
public:
    std::map<std::string, FileInfo> infos;
    std::optional<FileInfo> readEntry(int, const std::string&, std::string path) const override {
        auto found = infos.find(path);
        return found == infos.end() ? std::nullopt : std::optional(found->second);
    }
};

// A content search that never answers: the benchmarks measure other work.
class NoContentSearch final : public ContentSearch {
public:
    void run(std::string_view, std::vector<std::string>, Completion) override {}
    void cancel() override {}
};

// `count` PDF cards in rows of 100, each named by `words` words drawn with
// seed 42 and its number, under one folder; their attributes go to `reader`.
inline std::vector<CanvasItem> generatedFiles(int count, int words, TableReader& reader) {
    static const char* const kWords[] = {"Report", "invoice", "Budget", "meeting", "notes",   "Project",
                                         "summary", "draft",  "Photo",  "holiday", "Résumé",  "Café",
                                         "receipt", "contract", "plan", "Scan"};
    std::vector<CanvasItem> cards;
    SeededGenerator random(42);
    for (int i = 0; i < count; ++i) {
        std::string name;
        for (int w = 0; w < words; ++w) name += std::string(kWords[random.next(16)]) + " ";
        name += std::to_string(i) + ".pdf";
        std::string path = "/home/me/Documents/" + name;
        cards.push_back(CanvasItem::file(path, Point{double(i % 100) * 220, double(i / 100) * 234}, Size{200, 214},
                                         std::uint64_t(i), std::nullopt));
        FileInfo info;
        info.path = path;
        info.name = name;
        info.category = FileCategory::pdf;
        reader.infos[path] = info;
    }
    return cards;
}

}  // namespace tesselwick::bench
