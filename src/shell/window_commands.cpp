#include "src/shell/window_commands.h"

#include <algorithm>
#include <mutex>

#include "platform/os.h"
#include "platform/process.h"
#include "src/commands/command_args.h"
#include "src/commands/panel_host.h"
#include "src/shell/page_scripts.h"
#include "src/shell/script_string.h"

namespace vemra::shell {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxLabel = 48;

// What the page may ask of a window's inner size, in logical pixels: the size when it names
// none and the largest, and the smallest a resize or a newly opened window may take.
constexpr platform::Size kDefaultSize{1280, 800};
constexpr platform::Size kLargestSize{7680, 4320};
constexpr platform::Size kSmallestResize{320, 240};
constexpr platform::Size kSmallestOpened{480, 360};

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
  if (!commands::panel_address()) return platform::CommandError{texts.no_panel};
  auto parsed = address::parse_url(url);
  if (!parsed) return platform::CommandError{texts.bad_address};
  if (!commands::is_on_panel_host(*parsed)) return platform::CommandError{texts.foreign_host};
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

namespace {

platform::Size clamp_window_size(std::optional<double> width, std::optional<double> height,
                                 const platform::Size& smallest) {
  return {clamp_size(width, kDefaultSize.width, smallest.width, kLargestSize.width),
          clamp_size(height, kDefaultSize.height, smallest.height, kLargestSize.height)};
}

}  // namespace

std::string opened_window_init_script(std::string_view serialized_panel_url) {
  return "window.__VM_PANEL_URL=" + script_string(serialized_panel_url) + ";\n" + page_scripts();
}

platform::Result<json> vemra_window_ctl(platform::Window& window, const std::string& op, std::optional<double> width,
                              std::optional<double> height) {
  if (op == "size") {
    // Leaving full screen and unmaximising only clear the way: a window in neither state may
    // refuse them, and the resize is what answers.
    (void)window.set_fullscreen(false);
    (void)window.unmaximize();
    auto resized = window.set_inner_size(clamp_window_size(width, height, kSmallestResize));
    if (!resized) return resized.failure();
    // The size is set; a window that cannot be centred (no monitor) keeps its place.
    (void)window.center();
    return json(nullptr);
  }
  if (op == "close") return from(window.close());
  if (op == "front") {
    // A window already shown may refuse to be shown again; the focus is what answers.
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
    // The open window keeps its page; bringing it forward is a courtesy its answer does not wait on.
    (void)existing->show();
    (void)existing->focus();
    return json(nullptr);
  }
  auto built = app.build_window(platform::WindowOptions{
      .label = name,
      .url = url,  // opened as given; the parsed form was for the check
      .title = default_window_title(title),
      .inner_size = clamp_window_size(width, height, kSmallestOpened),
      .visible = true,
      .focused = true,
      .init_script = opened_window_init_script(commands::panel_address()->serialized),
  });
  if (!built) return built.failure();
  // The window is open, which is what the page asked for; the focus is the desktop's to grant.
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

platform::CommandResult run_window_ctl(platform::InvokeCall& call) {
  VEMRA_ARG(window, commands::calling_window(call));
  VEMRA_ARG(op, commands::text_arg(call, "op"));
  VEMRA_ARG(width, commands::optional_number_arg(call, "width"));
  VEMRA_ARG(height, commands::optional_number_arg(call, "height"));
  return vemra_window_ctl(*window, op, width, height);
}

platform::CommandResult run_open_window(platform::InvokeCall& call) {
  VEMRA_ARG(url, commands::text_arg(call, "url"));
  VEMRA_ARG(width, commands::optional_number_arg(call, "width"));
  VEMRA_ARG(height, commands::optional_number_arg(call, "height"));
  VEMRA_ARG(label, commands::optional_text_arg(call, "label"));
  VEMRA_ARG(title, commands::optional_text_arg(call, "title"));
  return vemra_open_window(*call.app, url, width, height, label, title);
}

platform::CommandResult run_open_app_window(platform::InvokeCall& call) {
  VEMRA_ARG(url, commands::text_arg(call, "url"));
  return vemra_open_app_window(url);
}

}  // namespace vemra::shell
