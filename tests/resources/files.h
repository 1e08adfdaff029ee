// Scratch folders and whole-file reads for the resource tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vemra::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The file's bytes; empty when it cannot be read.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file);
bool write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

}  // namespace vemra::test
