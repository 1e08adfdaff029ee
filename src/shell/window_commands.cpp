#include "src/shell/window_commands.h"

#include <algorithm>
#include <mutex>

#include "platform/os.h"
#include "platform/process.h"
#include "address/address_reader.h"
#include "src/shell/page_scripts.h"
#include "src/shell/script_string.h"
#include "vemra/build_config.h"

namespace vemra::shell {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxLabel = 48;

bool label_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

platform::Result<json> from(platform::Status status) {
  if (!status) return status.failure();
  return json(nullptr);
}

// The page address when it is https on the panel's own host; else the error of `texts`.
struct AddressTexts {
  const char* no_panel;
  const char* bad_address;
  const char* foreign_host;
};
platform::Result<address::ParsedUrl> panel_host_address(const std::string& url, const AddressTexts& texts) {
  auto panel = address::parse_url(build::PANEL_URL);
  if (!panel) return platform::CommandError{texts.no_panel};
  auto parsed = address::parse_url(url);
  if (!parsed) return platform::CommandError{texts.bad_address};
  if (parsed->scheme != "https" || !parsed->host || parsed->host != panel->host)
    return platform::CommandError{texts.foreign_host};
  return *parsed;
}

}  // namespace

std::string window_label(const std::optional<std::string>& label) {
  std::string kept;
  for (char c : label.value_or("vemra-game")) {
    if (kept.size() == kMaxLabel) break;
    if (label_char(c)) kept.push_back(c);
  }
  return kept.empty() ? "vemra-game" : kept;
}

std::string default_window_title(const std::optional<std::string>& title) { return title.value_or("ومرا"); }

double clamp_size(std::optional<double> value, double fallback, double low, double high) {
  return std::min(std::max(value.value_or(fallback), low), high);
}

std::string opened_window_init_script(std::string_view serialized_panel_url) {
  return "window.__VM_PANEL_URL=" + script_string(serialized_panel_url) + ";\n" + page_scripts();
}

platform::Result<json> vemra_window_ctl(platform::Window& window, const std::string& op, std::optional<double> width,
                              std::optional<double> height) {
  if (op == "size") {
    platform::Size size{clamp_size(width, 1280, 320, 7680), clamp_size(height, 800, 240, 4320)};
    (void)window.set_fullscreen(false);
    (void)window.unmaximize();
    auto resized = window.set_inner_size(size);
    if (!resized) return resized.failure();
    (void)window.center();
    return json(nullptr);
  }
  if (op == "close") return from(window.close());
  if (op == "front") {
    (void)window.show();
    return from(window.focus());
  }
  if (op == "framed") return from(window.set_decorated(true));
  if (op == "frameless") return from(window.set_decorated(false));
  if (op == "maximize") return from(window.maximize());
  if (op == "fullscreen") return from(window.set_fullscreen(true));
  return platform::CommandError{"vemra_window_ctl: unknown op"};
}

platform::Result<json> vemra_open_window(platform::App& app, const std::string& url, std::optional<double> width,
                               std::optional<double> height, const std::optional<std::string>& label,
                               const std::optional<std::string>& title) {
  auto address = panel_host_address(url, {"vemra_open_window: no panel address", "vemra_open_window: bad address",
                                          "vemra_open_window: foreign host refused"});
  if (!address) return address.failure();
  const std::string name = window_label(label);
  // Calls run on several task threads; without this, two calls for one label could both miss
  // the window and the later build would fail instead of bringing the first one forward.
  static std::mutex opening;
  std::lock_guard lock(opening);
  if (auto existing = app.window(name)) {
    // The open window keeps its page.
    (void)existing->show();
    (void)existing->focus();
    return json(nullptr);
  }
  auto panel = address::parse_url(build::PANEL_URL);
  auto built = app.build_window(platform::WindowOptions{
      .label = name,
      .url = url,  // opened as given; the parsed form was for the check
      .title = default_window_title(title),
      .inner_size = platform::Size{clamp_size(width, 1280, 480, 7680), clamp_size(height, 800, 360, 4320)},
      .visible = true,
      .focused = true,
      .init_script = opened_window_init_script(panel->serialized),
  });
  if (!built) return built.failure();
  (void)built.value()->focus();
  return json(nullptr);
}

platform::Result<json> vemra_open_app_window(const std::string& url) {
  auto address =
      panel_host_address(url, {"vemra_open_app_window: no panel address", "bad address", "foreign host refused"});
  if (!address) return address.failure();
  auto exe = platform::current_executable();
  if (!exe) return exe.failure();
  // A second copy of the shell, started plainly and not waited for.
  auto started = platform::start_detached({exe.value().string(), address.value().serialized}, platform::ProcessOptions{});
  if (!started) return started.failure();
  return json(nullptr);
}

}  // namespace vemra::shell
