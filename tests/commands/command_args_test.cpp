// The argument readers every command's router arm uses, and the calling window.
#include "src/commands/command_args.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_app.h"

namespace vemra::commands {
namespace {

using nlohmann::json;
using platform::memory::MemoryApp;

// Feeds hand-built calls to the argument readers and checks both the values read and the exact
// refusal text, which names the command and the argument. make_call sets only the command and its
// JSON arguments; a test sets the body, window or sole_webview itself where the outcome turns on
// them. refusal takes the reader as a template argument, so readers with different result types
// share one function signature and fit in one table.
platform::InvokeCall make_call(std::string command, json args = json::object()) {
  platform::InvokeCall call;
  call.command = std::move(command);
  call.args = std::move(args);
  return call;
}

// The text a reader refuses the call's argument with.
template <auto Reader>
std::string refusal(const platform::InvokeCall& call, const char* key) {
  return Reader(call, key).error();
}

TEST(CommandArgs, ReadsAndRefusesAsPromised) {
  auto call = make_call("tts_speak", {{"text", "hi"}, {"lang", nullptr}, {"rate", 1.5}, {"n", 3}});
  EXPECT_EQ(text_arg(call, "text").value(), "hi");
  // An explicit null and an absent key both read as no value, not as an error.
  EXPECT_FALSE(optional_text_arg(call, "lang").value().has_value());
  EXPECT_FALSE(optional_text_arg(call, "absent").value().has_value());
  // The result holds an optional, so value() opens the first and the star the second.
  EXPECT_FLOAT_EQ(*rate_arg(call, "rate").value(), 1.5f);
  EXPECT_EQ(*optional_count_arg(call, "n").value(), 3u);

  struct Case {
    json args;
    const char* key;
    std::string (*reader)(const platform::InvokeCall&, const char*);
    std::string error;
  };
  // A missing required argument has a text of its own, while a null one is refused as a wrong
  // type. Numbers are not read out of strings: "1" and "800" are refused.
  const Case refusals[] = {
      {json::object(), "text", refusal<text_arg>, "command tts_speak is missing the argument `text`"},
      {{{"text", 5}}, "text", refusal<text_arg>,
       "invalid argument `text` for command tts_speak: expected a string"},
      {{{"text", nullptr}}, "text", refusal<text_arg>,
       "invalid argument `text` for command tts_speak: expected a string"},
      {{{"lang", true}}, "lang", refusal<optional_text_arg>,
       "invalid argument `lang` for command tts_speak: expected a string or null"},
      {{{"total", -1}}, "total", refusal<optional_count_arg>,
       "invalid argument `total` for command tts_speak: expected a non-negative whole number or null"},
      {{{"total", 1.5}}, "total", refusal<optional_count_arg>,
       "invalid argument `total` for command tts_speak: expected a non-negative whole number or null"},
      {{{"rate", "1"}}, "rate", refusal<rate_arg>,
       "invalid argument `rate` for command tts_speak: expected a number or null"},
      {{{"width", "800"}}, "width", refusal<optional_number_arg>,
       "invalid argument `width` for command tts_speak: expected a number or null"},
  };
  for (const auto& r : refusals)
    EXPECT_EQ(r.reader(make_call("tts_speak", r.args), r.key), r.error) << r.args.dump();
  auto count = make_call("vemra_update_begin", {{"total", nullptr}});
  EXPECT_FALSE(optional_count_arg(count, "total").value().has_value());
  // Zero is a real count and must not be taken for an absent one.
  EXPECT_EQ(*optional_count_arg(make_call("x", {{"total", 0}}), "total").value(), 0u);

  // With a raw body there are no named arguments to look up. Even the optional reader refuses,
  // where an absent key in a JSON object would give no value.
  auto bytes = make_call("vemra_update_chunk", json());
  bytes.body = "raw";
  EXPECT_EQ(text_arg(bytes, "data").error(),
            "command vemra_update_chunk expected the argument `data` but the page sent raw bytes");
  EXPECT_FALSE(optional_text_arg(bytes, "kind"));
}

TEST(CallingWindow, MustBeTheSoleWebView) {
  auto call = make_call("vemra_app_ready");
  // No window has been set on the call yet, which is enough for a refusal.
  EXPECT_FALSE(calling_window(call));
  MemoryApp app(context::build_app_context(context::embedded_assets()));
  call.window = app.build_window({.label = "main", .url = "https://x/"}).value();
  EXPECT_TRUE(calling_window(call));
  // The window stays set, so the flag alone causes this refusal.
  call.sole_webview = false;
  EXPECT_EQ(calling_window(call).error(), "command vemra_app_ready needs the calling web view to be its window's only one");
}

}  // namespace
}  // namespace vemra::commands
