#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Files/FileInfo.h"
#include "Map/HashedWordEmbedder.h"
#include "Map/SignalSources.h"
#include "Map/TextEmbedder.h"

namespace tesselwick {

// Turns a file's signals into the similarity vector (meaning, words, image,
// file type and folder blocks, each weighted), its meaning vector and its
// keywords. A plain value; `readSignals` may run on many threads at once.
struct FeatureBuilder {
    static constexpr std::size_t imageDimension = 768;
    static constexpr std::size_t typeDimension = 13;
    static constexpr std::size_t folderDimension = 32;

    // One file's signals, as the store's signal cache keeps them.
    struct Input {
        FileInfo info;
        std::optional<std::string> snippet;          // at most 1200 characters
        std::optional<std::vector<float>> imagePrint;  // 768 values when present

        friend bool operator==(const Input&, const Input&) = default;
    };

    std::shared_ptr<const TextEmbedder> sentence;  // the meaning embedder, if any
    HashedWordEmbedder lexical{256};
    bool useImages = true;
    bool useContent = true;
    float sentenceWeight = 1.0f;
    float lexicalWeight = 0.9f;
    float imageWeight = 0.8f;
    float typeWeight = 0.6f;
    float folderWeight = 0.5f;
    // Where file contents are decoded; without it nothing is read.
    std::shared_ptr<SignalSources> sources;

    FeatureBuilder() = default;
    explicit FeatureBuilder(std::shared_ptr<const TextEmbedder> sentence,
                            std::shared_ptr<SignalSources> sources = nullptr)
        : sentence(std::move(sentence)), sources(std::move(sources)) {}

    Input readSignals(const FileInfo& info) const;
    std::string meaningText(const Input& input) const;
    std::optional<std::vector<float>> textEmbedding(const Input& input) const;
    std::optional<std::vector<float>> queryEmbedding(std::string_view text) const;
    std::vector<std::string> words(const Input& input) const;
    std::vector<float> vector(const Input& input) const;
    // The length of every vector this builder makes.
    std::size_t vectorLength() const;
};

}  // namespace tesselwick
