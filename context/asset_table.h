// The files embedded in the shell, stored Brotli-compressed and served decompressed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemra::context {

class AssetTable {
 public:
  // path ("/index.html") -> Brotli stream
  explicit AssetTable(std::map<std::string, std::string, std::less<>> compressed = {});

  // The served bytes of an asset, or nothing for an unknown path.
  std::optional<std::string> get(std::string_view path) const;
  bool contains(std::string_view path) const;
  std::size_t size() const { return compressed_.size(); }

  const std::vector<std::string>& global_csp_hashes() const { return global_csp_hashes_; }
  const std::map<std::string, std::vector<std::string>>& page_csp_hashes() const { return page_csp_hashes_; }

 private:
  std::map<std::string, std::string, std::less<>> compressed_;
  std::vector<std::string> global_csp_hashes_;
  std::map<std::string, std::vector<std::string>> page_csp_hashes_;
};

// The table of the embedded start page, made from the data compiled into the binary.
AssetTable embedded_assets();

// Brotli decompression; nothing when the stream is malformed.
std::optional<std::string> brotli_decompress(std::string_view stream);

}  // namespace vemra::context
