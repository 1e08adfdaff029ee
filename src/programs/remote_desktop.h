// The remote-desktop companion (the engine): live only in a build whose panel address is the
// remote-desktop panel. Every function takes that address, so a test runs either build.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace vemra::programs {

// Whether `panel_url` is the remote-desktop panel's: it holds "app/remote-desktop".
bool is_rd_app(std::string_view panel_url);

// An environment variable as text, or none when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// What the platform's program files end with: ".exe" on Windows, nothing on Linux.
std::string_view program_suffix();
// The process's own environment variable, as its bytes on Linux and as UTF-8 on Windows (none
// there when it holds a lone surrogate, so the engine search skips it).
std::optional<std::string> process_env(const char* name);

// Where the engine may be, in order: "engine/vemraremotedesktop" beside the running program,
// then for ProgramFiles and ProgramW6432 (when set) "VemraRemoteDesktop/VemraRemoteDesktop" and
// "VemraRemoteDesktop/vemraremotedesktop" below them; each name followed by `suffix`.
std::vector<std::filesystem::path> rd_engine_candidates(const std::optional<std::filesystem::path>& own_program,
                                                        const EnvLookup& env,
                                                        std::string_view suffix = program_suffix());

// The first candidate that exists (links followed) and is not a folder.
std::optional<std::filesystem::path> find_rd_engine(const std::vector<std::filesystem::path>& candidates);
// The same for this running program and the process's environment.
std::optional<std::filesystem::path> find_rd_engine();

// Runs the engine with the one option (stdin closed, outputs collected, no console) and gives its
// standard output as UTF-8 (U+FFFD for invalid bytes) trimmed of white space, or the OS error
// text when it cannot start. The exit status and standard error are not looked at.
platform::Result<std::string> run_rd_engine(const std::filesystem::path& engine, const std::string& option);

// The engine's "--vemra-info" output as the answer: its first line that begins with "{" (after
// leading white space) parsed as one JSON object (anything else: {}), `installed` set to true,
// and `id` null unless `service` is exactly true.
nlohmann::json read_rd_info(std::string_view output);

// At least 8 Unicode scalar values, at most 128 bytes, no double quote and no apostrophe.
bool rd_password_ok(std::string_view password);

// `value` for a single-quoted PowerShell literal: each of ' and U+2018-U+201B doubled.
std::string powershell_quoted(std::string_view value);

// The PowerShell command texts of the elevated starts.
std::string rd_start_command(const std::filesystem::path& engine);
std::string rd_set_password_command(const std::filesystem::path& engine, std::string_view password);

// How the engine is started elevated. Windows: "powershell" "-NoProfile" "-NonInteractive"
// "-Command" <text>, waited for. Here: "pkexec" <engine> <options...>, each its own argument,
// waited for only when `wait` (PowerShell's -Wait).
struct ElevatedStart {
  std::vector<std::string> argv;
  bool wait = false;
};
// The Windows build's form: PowerShell runs `command` (a Start-Process with -Verb RunAs).
ElevatedStart powershell_elevated_start(const std::string& command);
ElevatedStart rd_elevated_start(const std::filesystem::path& engine, const std::vector<std::string>& options,
                                bool wait);
// Starts it; null, or the OS error text when it cannot be started. Its exit status is not
// looked at: a declined elevation answers null too.
platform::CommandResult run_elevated(const ElevatedStart& start);

// The page commands. Each answers "not the remote-desktop app" unless is_rd_app(panel_url).
platform::CommandResult vemra_rd_info(std::string_view panel_url);
platform::CommandResult vemra_rd_new_password(std::string_view panel_url);
platform::CommandResult vemra_rd_set_password(std::string_view panel_url, std::string_view password);
platform::CommandResult vemra_rd_start(std::string_view panel_url);

}  // namespace vemra::programs
