#include "src/programs/installed_query.h"

#include <cctype>
#include <optional>

#include "platform/call_parse.h"
#include "platform/process.h"
#include "src/commands/unicode_text.h"

namespace vemra::programs {

const char* const kInstalledQueryScript =
    "[Console]::OutputEncoding=[Text.Encoding]::UTF8;$r=@();"
    "foreach($k in 'HKLM:\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\*',"
    "'HKLM:\\Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\*',"
    "'HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\*'){"
    "foreach($e in @(Get-ItemProperty -Path $k -ErrorAction SilentlyContinue)){"
    "if(([string]$e.Publisher+' '+[string]$e.PSChildName) -match '\xD9\x88\xD9\x85\xD8\xB1\xD8\xA7|vemra'){"
    "$r+=[pscustomobject]@{key=[string]$e.PSChildName;name=[string]$e.DisplayName;"
    "version=[string]$e.DisplayVersion;location=[string]$e.InstallLocation;icon=[string]$e.DisplayIcon}}}};"
    "ConvertTo-Json -InputObject @($r) -Compress";

std::vector<std::string> installed_query_argv() {
  return {"powershell", "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command",
          kInstalledQueryScript};
}

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The path without its last component, as a Windows path reads: a drive ("C:") and a root
// separator stay with the parent; a lone name has the empty parent; a path without components
// (the empty text, "C:", "C:\\") has none.
std::optional<std::string_view> parent_folder(std::string_view path) {
  std::size_t head = 0;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) head = 2;
  if (head < path.size() && is_separator(path[head])) ++head;
  std::size_t previous_end = head;  // where the component before the last one ends
  std::size_t last_end = std::string_view::npos;
  for (std::size_t i = head; i < path.size();) {
    if (is_separator(path[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (last_end != std::string_view::npos) previous_end = last_end;
    last_end = end;
    i = end;
  }
  if (last_end == std::string_view::npos) return std::nullopt;
  return path.substr(0, previous_end);
}

}  // namespace

nlohmann::json fill_app_location(nlohmann::json app) {
  if (!app.is_object()) return app;
  auto location = app.find("location");
  if (location != app.end() && location->is_string() && !location->get_ref<const std::string&>().empty()) return app;
  auto icon = app.find("icon");
  if (icon == app.end() || !icon->is_string()) return app;
  std::string_view path = icon->get_ref<const std::string&>();
  std::size_t first = path.find_first_not_of('"');
  path = first == std::string_view::npos ? std::string_view() : path.substr(first, path.find_last_not_of('"') - first + 1);
  path = path.substr(0, path.find(','));
  auto parent = parent_folder(path);
  if (parent) app["location"] = std::string(*parent);
  return app;
}

nlohmann::json read_installed_output(std::string_view output) {
  std::string text = commands::lossy_utf8(output);
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::string_view rest = text;
  while (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
  // The shell's one reader of JSON text: nesting past its bound reads as no list at all.
  auto parsed = platform::parse_call_arguments(commands::trim_white_space(rest));
  nlohmann::json value = parsed ? std::move(parsed).value() : nlohmann::json();
  nlohmann::json list = nlohmann::json::array();
  if (value.is_array()) {
    for (nlohmann::json& app : value) list.push_back(fill_app_location(std::move(app)));
  } else if (value.is_object()) {
    list.push_back(fill_app_location(std::move(value)));
  }
  return list;
}

nlohmann::json query_installed_with_powershell() {
  auto ran = platform::run_process(installed_query_argv(), {.stdin_mode = platform::Input::closed,
                                                            .stdout_mode = platform::Output::capture,
                                                            .stderr_mode = platform::Output::capture,
                                                            .no_console = true});
  if (!ran) return nlohmann::json::array();
  return read_installed_output(ran.value().stdout_text);
}

}  // namespace vemra::programs
