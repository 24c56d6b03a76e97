// Extracting a generated tar.gz (about 2,000 files in folders, 100 MB of
// mixed sizes) with ArchiveEngine::extract against `bsdtar -x` of the same
// file. The "ratio" counter is our time over bsdtar's; the goal is at most 1.2.
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "VarnelCore/ArchiveEngine.h"
#include "VarnelCore/LocalProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFiles = 2'000;
constexpr std::size_t kTotalBytes = 100'000'000;

// Half random bytes, half text-like runs, so gzip works as on real files.
std::string contents(std::uint64_t& state, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // One xorshift step per byte. The state is passed by reference, so the next file carries
        // on where this one stopped.
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        // Blocks of 4,096 bytes alternate: bytes 0 to 4095 are letters from a to p, bytes 4096 to
        // 8191 take the state's low byte, and so on.
        bytes[i] = (i / 4096) % 2 ? static_cast<char>(state) : static_cast<char>('a' + state % 16);
    }
    return bytes;
}

// Sizes from a few bytes to several megabytes, adding up to about 100 MB.
std::vector<std::size_t> mixedSizes() {
    std::vector<std::size_t> sizes;
    std::size_t total = 0;
    for (int i = 0; i < kFiles; ++i) {
        // The test for 100 has to come first, as its multiples also divide by 10. File 100 gets
        // 4,000,000 bytes, file 10 gets 200,000 and file 1 gets 2,000 + 7,919 = 9,919.
        std::size_t size = i % 100 == 0 ? 4'000'000 : i % 10 == 0 ? 200'000 : 2'000 + (i * 7919) % 30'000;
        sizes.push_back(size);
        total += size;
    }
    sizes.back() += kTotalBytes > total ? kTotalBytes - total : 0;
    return sizes;
}

std::filesystem::path makeArchive(const std::filesystem::path& folder) {
    auto path = folder / "fixture.tar.gz";
    archive* writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    archive_write_add_filter_gzip(writer);
    if (archive_write_open_filename(writer, path.c_str()) != ARCHIVE_OK) throw std::runtime_error("open failed");
    // A fixed seed gives the same file contents in every run. It must not be zero, because shifts
    // and xors would then yield zeros forever.
    std::uint64_t state = 88172645463325252ULL;
    auto sizes = mixedSizes();
    for (int i = 0; i < kFiles; ++i) {
        // File 23 becomes d3/e2/f23. Folders get no entries of their own, so the extractor has to
        // create them from the paths.
        std::string name = "d" + std::to_string(i % 20) + "/e" + std::to_string(i % 7) + "/f" + std::to_string(i);
        std::string data = contents(state, sizes[static_cast<std::size_t>(i)]);
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // A tar header precedes its data and states the length, so the size must be set before the
        // header is written.
        archive_entry_set_size(entry, static_cast<la_int64_t>(data.size()));
        archive_write_header(writer, entry);
        archive_write_data(writer, data.data(), data.size());
        archive_entry_free(entry);
    }
    // Closing writes the end of the archive and flushes the gzip stream, so the file is complete
    // before its path is returned.
    archive_write_close(writer);
    archive_write_free(writer);
    return path;
}

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Each round extracts the same archive with both tools, one after the other, so load on the
// machine affects both sides of the ratio.
void BM_ArchiveExtractAgainstBsdtar(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    std::filesystem::path folder = pattern;
    auto archive = makeArchive(folder);
    double ours = 0;
    double reference = 0;
    for (auto _ : state) {
        varnel::JobControl control;
        auto start = Clock::now();
        varnel::ArchiveEngine::extract(archive, folder / "ours", control);
        auto middle = Clock::now();
        // bsdtar's -C needs an existing folder, so making it counts as part of the reference time.
        std::filesystem::create_directory(folder / "bsdtar");
        varnel::LocalProcess::run("/usr/bin/bsdtar", {"-x", "-f", archive.string(), "-C", (folder / "bsdtar").string()},
                                  std::nullopt, control);
        auto end = Clock::now();
        ours += seconds(middle - start);
        reference += seconds(end - middle);
        // With UseManualTime the reported time is this value alone; bsdtar's run and the removals
        // below do not enter it.
        state.SetIterationTime(seconds(middle - start));
        // Both outputs go before the next round, so each extraction writes new files rather than
        // replacing old ones.
        std::filesystem::remove_all(folder / "ours");
        std::filesystem::remove_all(folder / "bsdtar");
    }
    state.counters["ours_s"] = ours / static_cast<double>(state.iterations());
    state.counters["bsdtar_s"] = reference / static_cast<double>(state.iterations());
    // Compares total times: 3 s of ours against 2.5 s for bsdtar gives 1.2.
    state.counters["ratio"] = ours / reference;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kTotalBytes));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ArchiveExtractAgainstBsdtar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
