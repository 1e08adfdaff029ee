#include "context/asset_table.h"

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

}  // namespace vemra::context
