#pragma once

#include <poppler.h>

#include <cstdint>
#include <filesystem>
#include <mutex>

#include "VarnelCore/PDFPage.h"

namespace varnel {

// The poppler side of an opened PDF file.
class PDFPage::Source {
public:
    explicit Source(std::filesystem::path path) : path_(std::move(path)) {}
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // A new reference to the page; throws the open-failure message when poppler
    // cannot read the file or has no such page.
    PopplerPage* page(std::int64_t index);

private:
    std::filesystem::path path_;
    std::mutex lock_;
    PopplerDocument* document_ = nullptr;
};

}  // namespace varnel
