// A commit of the local store: one changed status file swapped in beside 200 MB of uploaded files
// that the commit does not touch (forty files of 5 MB, as photographs that do not compress). The
// target is a commit well under 100 ms whatever the size of the rest of the store.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "session/LocalStore.h"

namespace {

using namespace oxbrow;

constexpr int UploadCount = 40;
constexpr size_t UploadSize = 5 * 1024 * 1024;
constexpr size_t StatusFileSize = 64 * 1024;

void WriteBytes(const std::filesystem::path& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes that do not compress, different for each seed.
std::vector<char> Noise(size_t size, uint64_t seed) {
    std::vector<char> bytes(size);
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x >> 56);
    }
    return bytes;
}

void BM_CommitOneStatusFileBeside200MBOfUploads(benchmark::State& state) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("oxbrow_bench_commit_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    const std::string data = root.string() + "/";
    for (int i = 0; i < UploadCount; ++i)
        WriteBytes(root / ("5_12_3_" + std::to_string(100 + i) + "_77.tuf"), Noise(UploadSize, i + 1));
    for (const char* name : {"UA5.srz", "RB5.srz", "SRV5-12.srz", "OXI.srz", "RS5-12.srz", "LRS5-12-3.srz"})
        WriteBytes(root / name, Noise(StatusFileSize, name[0]));
    const std::vector<char> status = Noise(StatusFileSize, 99);

    for (auto _ : state) {
        state.PauseTiming();
        WriteBytes(root / "NEW-RS5-12.srz", status);
        state.ResumeTiming();
        CommitNewFiles(data);
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_CommitOneStatusFileBeside200MBOfUploads)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
