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
#include "src/shell/module_loader.h"
#include "src/shell/program_identity.h"
#include "src/shell/shell_module.h"
#include "src/signin/command_line_modes.h"

namespace vemra::shell {
namespace {

constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

struct ContextJob {
  context::AssetTable assets;
  std::optional<context::AppContext> result;
  std::string failure;  // what the build threw, when it did
};

void* build_context_thread(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
    job->result = context::build_app_context(std::move(job->assets));
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "not a standard exception";
  }
  return nullptr;
}

// The context is large straight-line data, so it is built on a thread with a big stack.
context::AppContext build_context_on_big_stack() {
  ContextJob job{context::embedded_assets(), std::nullopt, {}};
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
    std::fprintf(stderr, "building the generated application context failed: %s\n", job.failure.c_str());
    std::exit(platform::kFatalExitCode);
  }
  return std::move(*job.result);
}

}  // namespace

void shell_main(int argc, char** argv) {
  context::AppContext app_context = build_context_on_big_stack();
  identify_program(app_context);

  std::vector<std::string> args(argv, argv + argc);
  if (auto mode = signin::find_signin_mode(args)) {
    if (*mode == signin::SigninMode::State) std::exit(signin::signin_state_mode(stdout));
    auto signout = load_shell_module_entry_as<SignoutModeMain>(kSignoutModeEntry);
    if (!signout) platform::fatal(kRunFailed, signout.error());
    std::exit(signout.value()());
  }

  auto windowed = load_shell_module_entry_as<WindowedShellMain>(kWindowedShellEntry);
  if (!windowed) platform::fatal(kRunFailed, windowed.error());
  windowed.value()(&app_context, argc, argv);
  platform::fatal(kRunFailed, "the windowed shell returned");
}

}  // namespace vemra::shell
