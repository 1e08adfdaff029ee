#include "src/shell/shell_main.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "context/app_context.h"
#include "platform/fatal.h"
#include "platform/gtk/gtk_app.h"
#include "platform/invoke_key.h"
#include "platform/os.h"
#include "src/shell/router.h"
#include "src/shell/setup_shell.h"
#include "src/shell/shell_services.h"
#include "src/shell/start_address.h"
#include "src/signin/command_line_modes.h"
#include "vemra/build_config.h"

namespace vemra::shell {
namespace {

constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

struct ContextJob {
  context::AssetTable assets;
  std::optional<context::AppContext> result;
};

void* build_context_thread(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
    job->result = context::build_app_context(std::move(job->assets));
  } catch (...) {
    job->result.reset();
  }
  return nullptr;
}

// The context is large straight-line data, so it is built on a thread with a big stack.
context::AppContext build_context_on_big_stack() {
  ContextJob job{context::embedded_assets(), std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, kContextStackSize);
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, build_context_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) platform::fatal("unable to create thread with 8MiB stack", std::strerror(rc));
  pthread_setname_np(thread, "vemra-context");
  pthread_join(thread, nullptr);
  if (!job.result) {
    std::fputs("building the generated application context failed\n", stderr);
    std::exit(platform::kFatalExitCode);
  }
  return std::move(*job.result);
}

}  // namespace

void shell_main(int argc, char** argv) {
  context::AppContext app_context = build_context_on_big_stack();
  platform::set_application_identity(app_context.config.identifier);

  std::vector<std::string> args(argv, argv + argc);
  if (auto code = run_command_line_modes(args)) std::exit(*code);

  apply_webkit_switches();
  std::string start_address = choose_start_address(args, build::PANEL_URL);
  std::string title = window_title();

  platform::GtkAppOptions options{
      .context = std::move(app_context),
      .invoke_key = platform::make_invoke_key(),
      .invoke_handler = dispatch_command,
      .setup = [title = std::move(title), start_address = std::move(start_address)](platform::App& app) {
        return setup_shell(app, title, start_address, default_shell_services());
      },
  };
  constexpr const char* kRunFailed = "error while running vemra desktop shell";
  try {
    Result<int> ran = platform::run_gtk_app(std::move(options));
    if (!ran) platform::fatal(kRunFailed, ran.error());
    std::exit(ran.value());
  } catch (const std::exception& e) {
    platform::fatal(kRunFailed, e.what());
  }
}

}  // namespace vemra::shell
