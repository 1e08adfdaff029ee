/*
 * Runs a program synchronously through GLib and hands its standard output to the setup hook as
 * text.
 */
#include "src/shell_services.h"

#include <glib.h>

namespace vemra::shell {
namespace {

std::optional<std::string> capture_stdout(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers borrow from argv, whose strings outlive the call because g_spawn_sync returns
  // only after the child has ended.
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  // GLib finds the end of the arguments by this null pointer.
  args.push_back(nullptr);
  gchar* out = nullptr;
  GError* err = nullptr;
  gboolean started = g_spawn_sync(nullptr, args.data(), nullptr,
                                  static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                                  nullptr, nullptr, &out, nullptr, nullptr, &err);
  if (!started) {
    g_clear_error(&err);
    return std::nullopt;
  }
  // Copied first, because the buffer belongs to GLib's allocator and is released on the next line.
  std::string text(out ? out : "");
  g_free(out);
  return text;
}

}  // namespace

ShellServices default_shell_services() { return ShellServices{.capture_output = capture_stdout}; }

}  // namespace vemra::shell
