// The capability check runs once for every page call.
#include <benchmark/benchmark.h>

#include "context/capability.h"
#include "context/manifests.h"

namespace {

using namespace vemra::context;

// Times check_capability against one table, built on first use and shared by the four check
// benchmarks. Their calls end differently: a local page and a trusted remote page with granted
// keys, then an ungranted key, then a window label that no grant matches. run() holds the loop, so
// each of them supplies only the key, label and origin. The last benchmark times
// parse_page_address alone, on the same address the remote calls carry.
const CapabilityTable& table() {
  static const auto built = build_capability_table(
      build_manifest_table(),
      shell_capability(trusted_origins("https://app.vemra.test", "https://api.vemra.test",
                                       "vemra.test")));
  return built;
}

void run(benchmark::State& state, std::string_view key, std::string_view window,
         const CallOrigin& origin) {
  // Fetched before the loop, so building the table on the first call stays out of the measured
  // time.
  const auto& capability = table();
  for (auto _ : state) {
    auto result = check_capability(capability, key, window, window, origin);
    benchmark::DoNotOptimize(result);
  }
}

void BM_CheckLocalCall(benchmark::State& state) {
  run(state, "core:window|title", "main", LocalPage{});
}
BENCHMARK(BM_CheckLocalCall);

void BM_CheckGrantedRemoteCall(benchmark::State& state) {
  run(state, "vemra_window_ctl", "main",
      RemotePage{"https://app.vemra.test/app/sundrel?standalone=1&sv=1.0.0.10"});
}
BENCHMARK(BM_CheckGrantedRemoteCall);

void BM_CheckRefusedCall(benchmark::State& state) {
  run(state, "core:window|set_title", "main",
      RemotePage{"https://app.vemra.test/app/sundrel?standalone=1&sv=1.0.0.10"});
}
BENCHMARK(BM_CheckRefusedCall);

void BM_CheckRefusedWindow(benchmark::State& state) {
  run(state, "tts_speak", "vemra-game",
      RemotePage{"https://app.vemra.test/app/sundrel?standalone=1&sv=1.0.0.10"});
}
BENCHMARK(BM_CheckRefusedWindow);

void BM_ParsePageAddress(benchmark::State& state) {
  const std::string_view address = "https://app.vemra.test/app/sundrel?standalone=1&sv=1.0.0.10";
  for (auto _ : state) {
    auto parsed = parse_page_address(address);
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_ParsePageAddress);

}  // namespace

BENCHMARK_MAIN();
