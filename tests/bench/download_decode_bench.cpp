// The chunk decoder on a 2 MiB chunk of clean base64, next to OpenSSL's decoder and a plain
// memcpy of the same text. Bytes per second count base64 text read.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "src/downloads/base64.h"

namespace {

// Three benchmarks read the same base64 text, which chunk_text() makes once from 2 MiB of
// fixed-seed random bytes. Each fetches the text before its loop, so the encoding is not timed,
// and each counts the text's length per iteration, which makes the three rates directly
// comparable.
constexpr std::size_t kChunkBytes = 2 * 1024 * 1024;

const std::string& chunk_text() {
  static const std::string text = [] {
    std::mt19937 random(1);
    std::vector<unsigned char> bytes(kChunkBytes);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    // Room for the padded groups of four plus the NUL that EVP_EncodeBlock writes; the resize
    // below drops that NUL.
    std::string encoded(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), bytes.data(),
                            static_cast<int>(bytes.size()));
    encoded.resize(static_cast<std::size_t>(n));
    return encoded;
  }();
  return text;
}

void BM_decode_base64(benchmark::State& state) {
  const std::string& text = chunk_text();
  for (auto _ : state) {
    // The result is made anew in each round, while the two benchmarks below reuse a buffer
    // allocated before their loops.
    auto bytes = vemra::downloads::decode_base64(text);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_decode_base64);

void BM_openssl_EVP_DecodeBlock(benchmark::State& state) {
  const std::string& text = chunk_text();
  // EVP_DecodeBlock counts padding as zero bytes, so it writes 699,051 x 3 = 2,097,153 bytes here,
  // one more than was encoded.
  std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
  for (auto _ : state) {
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    benchmark::DoNotOptimize(n);
    // Makes the compiler treat the writes to the buffer as used; n alone would not cover them.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_openssl_EVP_DecodeBlock);

void BM_memcpy(benchmark::State& state) {
  const std::string& text = chunk_text();
  std::vector<char> out(text.size());
  for (auto _ : state) {
    std::memcpy(out.data(), text.data(), text.size());
    // The pointer has to escape here, or the clobber below would not keep the copy alive.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_memcpy);

}  // namespace

BENCHMARK_MAIN();
