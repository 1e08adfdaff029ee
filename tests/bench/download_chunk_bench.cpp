// 100 MiB of self-update through the update chunk command in 2 MiB chunks, and of an add-on
// through the add-on chunk command (cancelled after each round, as a page would), next to plain
// appends of the same decoded bytes to a file (open, write, close per chunk, as the commands
// do). Bytes per second count installer bytes stored.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "src/downloads/download_slots.h"

namespace {

namespace fs = std::filesystem;
// Each benchmark stores the same 50 chunks per iteration. chunk() builds the data once and holds
// it as raw bytes and as base64 text: the two commands take the text, the plain appends take the
// bytes. The files go under one temporary directory that bench_root() makes on first use and main
// removes at the end. In the command runs, a begin call with the full size must come before the
// chunks, through a slot that lives across iterations.
constexpr std::size_t kChunkBytes = 2 * 1024 * 1024;
constexpr std::size_t kChunks = 50;  // 100 MiB

struct Chunk {
  std::vector<unsigned char> bytes;
  std::string text;
};

const Chunk& chunk() {
  static const Chunk c = [] {
    Chunk made;
    // The fixed seed yields the same bytes on each run, so results are compared on equal input.
    std::mt19937 random(2);
    made.bytes.resize(kChunkBytes);
    for (auto& b : made.bytes) b = static_cast<unsigned char>(random());
    // Base64 writes 4 characters for every 3 bytes, rounded up: 2,097,152 bytes make 699,051
    // groups, or 2,796,204 characters. The extra one is for the NUL that EVP_EncodeBlock appends.
    made.text.resize(4 * ((kChunkBytes + 2) / 3) + 1);
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(made.text.data()), made.bytes.data(),
                            static_cast<int>(kChunkBytes));
    // The returned length leaves out the NUL, so this cuts it off; otherwise it would reach the
    // chunk commands as part of the text.
    made.text.resize(static_cast<std::size_t>(n));
    return made;
  }();
  return c;
}

fs::path bench_root() {
  static const fs::path root = [] {
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // string.
    std::string pattern = (fs::temp_directory_path() / "vemra-bench-XXXXXX").string();
    return fs::path(::mkdtemp(pattern.data()));
  }();
  return root;
}

void BM_update_chunks_100MiB(benchmark::State& state) {
  vemra::downloads::UpdateSlot slot;
  vemra::downloads::EventEmitter emit = [](std::string_view, const nlohmann::ordered_json& payload) {
    benchmark::DoNotOptimize(payload);
    return true;
  };
  for (auto _ : state) {
    auto begun = vemra::downloads::vemra_update_begin(slot, bench_root(), "setup.exe", kChunkBytes * kChunks);
    if (!begun.ok()) state.SkipWithError(begun.error().c_str());
    for (std::size_t i = 0; i < kChunks; ++i) {
      auto received = vemra::downloads::vemra_update_chunk(slot, chunk().text, emit);
      if (!received.ok()) state.SkipWithError(received.error().c_str());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kChunkBytes * kChunks));
}
// Rates use wall-clock time, because waiting for file writes may take no CPU time.
BENCHMARK(BM_update_chunks_100MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_sibrel_chunks_100MiB(benchmark::State& state) {
  vemra::downloads::SibrelSlot slot;
  for (auto _ : state) {
    auto begun = vemra::downloads::vemra_sibrel_begin(slot, bench_root(), "setup.exe", kChunkBytes * kChunks);
    if (!begun.ok()) state.SkipWithError(begun.error().c_str());
    for (std::size_t i = 0; i < kChunks; ++i) {
      auto received = vemra::downloads::vemra_sibrel_chunk(slot, chunk().text);
      if (!received.ok()) state.SkipWithError(received.error().c_str());
    }
    // The cancel ends this round's download before the next begin, and its cost is left out of the
    // timing.
    state.PauseTiming();
    (void)vemra::downloads::vemra_sibrel_cancel(slot);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kChunkBytes * kChunks));
}
BENCHMARK(BM_sibrel_chunks_100MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_plain_appends_100MiB(benchmark::State& state) {
  fs::path file = bench_root() / "plain.bin";
  for (auto _ : state) {
    ::close(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    // The open above emptied the file, so it grows from zero to 100 MiB in each iteration.
    for (std::size_t i = 0; i < kChunks; ++i) {
      int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
      if (::write(fd, chunk().bytes.data(), kChunkBytes) != static_cast<ssize_t>(kChunkBytes)) {
        state.SkipWithError("short write");
      }
      ::close(fd);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kChunkBytes * kChunks));
}
BENCHMARK(BM_plain_appends_100MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the temporary directory can be removed after the
// last benchmark.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing.
  fs::remove_all(bench_root(), ignored);
  return 0;
}
