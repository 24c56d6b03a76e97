/*
 * Joins a file's name, folder, category, excerpt and image print into one vector of fixed layout.
 * readSignals gathers what must be decoded through sources, and the other methods work from the
 * resulting Input, so it can be kept and used again. The blocks follow in the order meaning,
 * words, image, type and folder, and a missing signal leaves zeros in its place, so that vectors
 * from one configuration can be compared position by position. Changing the sentence embedder,
 * useImages or the lexical dimension can change that layout, and vectors made before and after
 * don't mix.
 */
#include "Map/FeatureBuilder.h"

#include <algorithm>

#include "Files/FileCategory.h"
#include "Foundation/Characters.h"
#include "Foundation/TextOrder.h"
#include "Layout/PathComponents.h"
#include "Map/ContentSnippet.h"
#include "Map/ImageFeatures.h"
#include "Map/Tokenizer.h"
#include "Map/VectorMath.h"

namespace tesselwick {

namespace {

constexpr int kPrintPixelSize = 360;
constexpr std::size_t kMeaningExcerpt = 400;
constexpr std::size_t kSnippetWords = 60;

std::vector<std::string> wordsOf(std::string_view text) { return Tokenizer::words(text, true, 2); }

// Appends the block (or zeros when it is missing or of another length) times the weight.
void appendBlock(std::vector<float>& out, const std::optional<std::vector<float>>& block, std::size_t length,
                 float weight) {
    // A block of the wrong length is replaced as a whole, because copying it would shift every
    // block after it.
    if (!block || block->size() != length) {
        out.insert(out.end(), length, 0.0f);
        return;
    }
    for (float value : *block) out.push_back(value * weight);
}

}  // namespace

FeatureBuilder::Input FeatureBuilder::readSignals(const FileInfo& info) const {
    Input input{info, std::nullopt, std::nullopt};
    if (!sources) return input;
    if (useContent) input.snippet = ContentSnippet::extract(info, *sources);
    if (useImages && info.category == FileCategory::image) {
        std::optional<std::vector<float>> print = ImageFeatures::featurePrint(info.path, kPrintPixelSize, *sources);
        // Keeps the rule that a stored print has 768 values; one of another length counts as
        // missing.
        if (print && print->size() == imageDimension) input.imagePrint = std::move(print);
    }
    return input;
}

std::string FeatureBuilder::meaningText(const Input& input) const {
    std::string namePart;
    for (const std::string& word : Tokenizer::nameWords(input.info.name)) {
        if (!namePart.empty()) namePart += ' ';
        namePart += word;
    }
    std::string excerptPart;
    if (input.snippet) excerptPart = std::string(Characters(*input.snippet).prefix(kMeaningExcerpt));
    // The separator appears only between two non-empty parts: "tax report" and "Total due" give
    // "tax report. Total due". With neither part the text is empty.
    if (namePart.empty()) return excerptPart;
    if (excerptPart.empty()) return namePart;
    return namePart + ". " + excerptPart;
}

std::optional<std::vector<float>> FeatureBuilder::queryEmbedding(std::string_view text) const {
    if (sentence) {
        std::optional<std::vector<float>> embedding = sentence->embed(text);
        // A failing sentence embedder gives none instead of falling back to hashed words, whose
        // vectors belong to another space and can't be compared with sentence embeddings.
        if (!embedding) return std::nullopt;
        return VectorMath::normalized(*embedding);
    }
    return HashedWordEmbedder(lexical.dimension()).embed(wordsOf(text));
}

std::optional<std::vector<float>> FeatureBuilder::textEmbedding(const Input& input) const {
    // Going through queryEmbedding puts files and queries in the same space, with the same
    // normalisation.
    return queryEmbedding(meaningText(input));
}

std::vector<std::string> FeatureBuilder::words(const Input& input) const {
    std::vector<std::string> result = Tokenizer::nameWords(input.info.name);
    // Taken before the loop because result grows inside it. The words [a, b] become [a, b, a, b],
    // which counts name words twice in the hashed buckets.
    const std::size_t nameCount = result.size();
    for (std::size_t i = 0; i < nameCount; ++i) result.push_back(result[i]);
    for (std::string& word : wordsOf(input.info.parentFolder())) result.push_back(std::move(word));
    if (input.snippet) {
        std::vector<std::string> snippetWords = wordsOf(*input.snippet);
        // The limit keeps a long excerpt from drowning the name and folder words, as the embedding
        // weighs words by how often they occur.
        const std::size_t count = std::min(kSnippetWords, snippetWords.size());
        std::move(snippetWords.begin(), snippetWords.begin() + static_cast<std::ptrdiff_t>(count),
                  std::back_inserter(result));
    }
    return result;
}

std::size_t FeatureBuilder::vectorLength() const {
    // The terms and conditions here must match the blocks that vector appends.
    std::size_t length = static_cast<std::size_t>(lexical.dimension()) + typeDimension + folderDimension;
    if (sentence) length += static_cast<std::size_t>(sentence->dimension());
    if (useImages) length += imageDimension;
    return length;
}

std::vector<float> FeatureBuilder::vector(const Input& input) const {
    std::vector<float> out;
    out.reserve(vectorLength());
    if (sentence) {
        std::optional<std::vector<float>> meaning = sentence->embed(meaningText(input));
        if (meaning) meaning = VectorMath::normalized(*meaning);
        appendBlock(out, meaning, static_cast<std::size_t>(sentence->dimension()), sentenceWeight);
    }
    appendBlock(out, lexical.embed(words(input)), static_cast<std::size_t>(lexical.dimension()), lexicalWeight);
    if (useImages) {
        std::optional<std::vector<float>> print;
        if (input.imagePrint) print = VectorMath::normalized(*input.imagePrint);
        appendBlock(out, print, imageDimension, imageWeight);
    }
    const auto category = std::find(kAllFileCategories.begin(), kAllFileCategories.end(), input.info.category);
    std::vector<float> type(typeDimension, 0.0f);
    // The position in the category list picks the slot. The modulo keeps the index in range even
    // for a category that isn't listed, where find returns the end.
    type[static_cast<std::size_t>(category - kAllFileCategories.begin()) % typeDimension] = 1;
    appendBlock(out, type, typeDimension, typeWeight);
    // Lowercasing lets folder paths that differ only in letter case share a bucket and a sign.
    const std::uint64_t h = HashedWordEmbedder::fnv1a(lowercased(containingFolder(input.info.path)));
    std::vector<float> folder(folderDimension, 0.0f);
    // The remainder picks one of 32 buckets and the top bit the sign: a hash of 70 sets bucket 6
    // to 1. Two folders that meet in a bucket can thus still point in opposite directions.
    folder[h % folderDimension] = (h >> 63) == 0 ? 1.0f : -1.0f;
    appendBlock(out, folder, folderDimension, folderWeight);
    return out;
}

}  // namespace tesselwick
