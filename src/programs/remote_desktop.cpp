#include "src/programs/remote_desktop.h"

#include "platform/call_parse.h"
#include "platform/os.h"
#include "platform/path_text.h"
#include "platform/process.h"
#include "src/commands/unicode_text.h"

namespace vemra::programs {
namespace fs = std::filesystem;

namespace {

platform::CommandError not_rd_app() { return platform::CommandError{"not the remote-desktop app"}; }
platform::CommandError engine_not_installed() { return platform::CommandError{"engine not installed"}; }

}  // namespace

bool is_rd_app(std::string_view panel_url) { return panel_url.find("app/remote-desktop") != std::string_view::npos; }

std::vector<fs::path> rd_engine_candidates(const std::optional<fs::path>& own_program, const EnvLookup& env,
                                           std::string_view suffix) {
  std::vector<fs::path> candidates;
  const std::string exe(suffix);
  if (own_program && own_program->has_parent_path()) {
    candidates.push_back(own_program->parent_path() / "engine" / ("vemraremotedesktop" + exe));
  }
  for (const char* variable : {"ProgramFiles", "ProgramW6432"}) {
    std::optional<std::string> folder = env(variable);
    if (!folder || !commands::is_valid_utf8(*folder)) continue;
    candidates.push_back(platform::path_from_utf8(*folder) / "VemraRemoteDesktop" / ("VemraRemoteDesktop" + exe));
    candidates.push_back(platform::path_from_utf8(*folder) / "VemraRemoteDesktop" / ("vemraremotedesktop" + exe));
  }
  return candidates;
}

std::optional<fs::path> find_rd_engine(const std::vector<fs::path>& candidates) {
  for (const fs::path& candidate : candidates) {
    std::error_code ec;
    const fs::file_status status = fs::status(candidate, ec);  // links followed
    if (!ec && fs::exists(status) && !fs::is_directory(status)) return candidate;
  }
  return std::nullopt;
}

std::optional<fs::path> find_rd_engine() {
  auto own = platform::current_executable();
  return find_rd_engine(rd_engine_candidates(own ? std::optional<fs::path>(own.value()) : std::nullopt, process_env));
}

platform::Result<std::string> run_rd_engine(const fs::path& engine, const std::string& option) {
  auto ran = platform::run_process({platform::path_to_utf8(engine), option},
                                  {.stdin_mode = platform::Input::closed,
                                   .stdout_mode = platform::Output::capture,
                                   .stderr_mode = platform::Output::capture,
                                   .no_console = true});
  if (!ran) return ran.failure();
  return std::string(commands::trim_white_space(commands::lossy_utf8(ran.value().stdout_text)));
}

nlohmann::json read_rd_info(std::string_view output) {
  std::string info_line = "{}";
  for (std::size_t start = 0; start <= output.size();) {
    std::size_t end = std::min(output.find('\n', start), output.size());
    std::string_view line = output.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string_view text = commands::trim_leading_white_space(line);
    if (text.starts_with('{')) {
      info_line = std::string(line);
      break;
    }
    start = end + 1;
  }
  // Nesting past the reader's bound reads as bad JSON: the answer is written out again.
  auto parsed = platform::parse_call_arguments(info_line);
  nlohmann::json info = parsed ? std::move(parsed).value() : nlohmann::json();
  if (!info.is_object()) info = nlohmann::json::object();
  info["installed"] = true;
  auto service = info.find("service");
  if (service == info.end() || *service != true) info["id"] = nullptr;
  return info;
}

bool rd_password_ok(std::string_view password) {
  if (password.size() > 128) return false;
  if (password.find_first_of("\"'") != std::string_view::npos) return false;
  std::size_t scalars = 0;
  for (unsigned char c : password) scalars += (c & 0xC0) != 0x80;
  return scalars >= 8;
}

std::string powershell_quoted(std::string_view value) {
  std::string quoted;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\'') {
      quoted += "''";
      continue;
    }
    // U+2018 to U+201B are E2 80 98 to E2 80 9B in UTF-8; PowerShell reads each as a quote.
    if (value.substr(i, 2) == "\xE2\x80" && i + 2 < value.size() && static_cast<unsigned char>(value[i + 2]) >= 0x98 &&
        static_cast<unsigned char>(value[i + 2]) <= 0x9B) {
      std::string_view mark = value.substr(i, 3);
      quoted.append(mark).append(mark);
      i += 2;
      continue;
    }
    quoted += value[i];
  }
  return quoted;
}

std::string rd_start_command(const fs::path& engine) {
  return "Start-Process -FilePath '" + powershell_quoted(platform::path_to_utf8(engine)) +
         "' -ArgumentList '--install-service' -Verb RunAs -WindowStyle Hidden";
}

std::string rd_set_password_command(const fs::path& engine, std::string_view password) {
  return "Start-Process -FilePath '" + powershell_quoted(platform::path_to_utf8(engine)) +
         "' -ArgumentList '--password','" + powershell_quoted(password) + "' -Verb RunAs -WindowStyle Hidden -Wait";
}

ElevatedStart powershell_elevated_start(const std::string& command) {
  // PowerShell itself is always waited for; -Wait in the command decides whether it waits.
  return {.argv = {"powershell", "-NoProfile", "-NonInteractive", "-Command", command}, .wait = true};
}

platform::CommandResult run_elevated(const ElevatedStart& start) {
  if (start.wait) {
    auto code = platform::run_and_wait(start.argv, {.no_console = true});
    if (!code) return code.failure();
  } else {
    auto started = platform::start_detached(start.argv, {.no_console = true});
    if (!started) return started.failure();
  }
  return nlohmann::json(nullptr);
}

platform::CommandResult vemra_rd_info(std::string_view panel_url) {
  if (!is_rd_app(panel_url)) return not_rd_app();
  auto engine = find_rd_engine();
  if (!engine) return nlohmann::json{{"installed", false}};
  auto output = run_rd_engine(*engine, "--vemra-info");
  if (!output) return output.failure();
  return read_rd_info(output.value());
}

platform::CommandResult vemra_rd_new_password(std::string_view panel_url) {
  if (!is_rd_app(panel_url)) return not_rd_app();
  auto engine = find_rd_engine();
  if (!engine) return engine_not_installed();
  auto output = run_rd_engine(*engine, "--vemra-new-password");
  if (!output) return output.failure();
  return nlohmann::json(nullptr);
}

platform::CommandResult vemra_rd_set_password(std::string_view panel_url, std::string_view password) {
  if (!is_rd_app(panel_url)) return not_rd_app();
  if (!rd_password_ok(password)) return platform::CommandError{"bad password"};
  auto engine = find_rd_engine();
  if (!engine) return engine_not_installed();
  return run_elevated(rd_elevated_start(*engine, {"--password", std::string(password)}, true));
}

platform::CommandResult vemra_rd_start(std::string_view panel_url) {
  if (!is_rd_app(panel_url)) return not_rd_app();
  auto engine = find_rd_engine();
  if (!engine) return engine_not_installed();
  return run_elevated(rd_elevated_start(*engine, {"--install-service"}, false));
}

}  // namespace vemra::programs
