#include "context/asset_table.h"

#include <brotli/decode.h>

extern const unsigned char vemra_asset_index_html_br[];
extern const std::size_t vemra_asset_index_html_br_size;

namespace vemra::context {

AssetTable::AssetTable(std::map<std::string, std::string, std::less<>> compressed)
    : compressed_(std::move(compressed)) {}

std::optional<std::string> AssetTable::get(std::string_view path) const {
  auto it = compressed_.find(path);
  if (it == compressed_.end()) return std::nullopt;
  return brotli_decompress(it->second);
}

bool AssetTable::contains(std::string_view path) const { return compressed_.find(path) != compressed_.end(); }

AssetTable embedded_assets() {
  std::map<std::string, std::string, std::less<>> files;
  files.emplace("/index.html", std::string(reinterpret_cast<const char*>(vemra_asset_index_html_br),
                                           vemra_asset_index_html_br_size));
  return AssetTable(std::move(files));
}

std::optional<std::string> brotli_decompress(std::string_view stream) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::string out;
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(stream.data());
  std::size_t avail_in = stream.size();
  BrotliDecoderResult result;
  do {
    std::uint8_t buffer[16384];
    std::uint8_t* next_out = buffer;
    std::size_t avail_out = sizeof buffer;
    result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<char*>(buffer), sizeof buffer - avail_out);
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(state);
  // Trailing bytes after a finished stream make it malformed too.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0) return std::nullopt;
  return out;
}

}  // namespace vemra::context
