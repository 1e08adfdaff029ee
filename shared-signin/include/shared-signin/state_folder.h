// The state folder that every one of the maker's programs computes the same
// way, and the signed-out stamp kept in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vemra::shared_signin {

// "vemra-signin-" and eight hex digits hashed from HOME's bytes (none when unset).
std::string signin_dir_name(std::optional<std::string_view> home);

// VEMRA_SIGNIN_DIR when set and not empty (trailing separators dropped), else XDG_RUNTIME_DIR (or the
// temporary folder) joined with signin_dir_name(HOME). Creates nothing.
std::filesystem::path signin_dir();

// The stamp in a text: optional sign, digits, white space around; else 0.
std::int64_t parse_signed_out_at(std::string_view text);

// The most a stamp file may hold: far above any stamp with white space around it, and a
// bound on what a reader takes in.
inline constexpr std::size_t kMaxStampBytes = 4096;

// The stamp in the folder's "signed-out-at"; 0 when missing or malformed, when
// it is not a plain file or longer than kMaxStampBytes, and when the folder is
// not a real folder of this user closed to others' writes.
std::int64_t read_signed_out_at(const std::filesystem::path& folder);

// Writes the stamp, creating the folder (0700) and refusing one that is not
// private to this user. Failures are ignored: a stamp that
// is not written only means other programs do not notice this sign-out.
void write_signed_out_at(const std::filesystem::path& folder, std::int64_t stamp);

}  // namespace vemra::shared_signin
