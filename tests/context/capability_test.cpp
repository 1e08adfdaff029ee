// The resolved capability and the check of page calls against it.
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/capability.h"
#include "context/core_catalogue.h"
#include "context/manifests.h"
#include "vemra/build_config.h"

namespace vemra::context {
namespace {

// Builds the shell's table once from test origins, checks its contents, then puts page calls to it
// through check(), passes() and refusal_of(). The table maps a command key to its grants; each
// grant joins label patterns to one origin, local or a remote pattern, and one matching grant lets
// a call pass unless the key is denied. The CapabilityBuild tests make small tables from
// sample_manifests() and sample_capability() instead, to reach denials, web-view labels, a missing
// app manifest and build failures.
constexpr std::string_view kOrigin = "https://app.vemra.test";
constexpr std::string_view kService = "https://api.vemra.test";
constexpr std::string_view kDomain = "vemra.test";
// Carries a path and a query on purpose: the origin patterns have neither, so the address must
// still match on scheme, host and port.
constexpr std::string_view kPanel = "https://app.vemra.test/app/sundrel?standalone=1&sv=1.0.0.10";

// The table is static, so grant addresses stay the same between calls; ReportsWhichGrantsMatched
// compares such pointers.
const CapabilityTable& shell_table() {
  static const auto table = build_capability_table(
      build_manifest_table(), shell_capability(trusted_origins(kOrigin, kService, kDomain)));
  return table;
}

// Derives the expected keys from the catalogue, not from the table under test. Own commands keep
// their bare name, while facility commands get a joined key such as "core:window|title", and only
// those in a default set are listed.
std::vector<std::string> granted_keys() {
  std::vector<std::string> keys;
  for (const auto command : own_command_names()) keys.emplace_back(command);
  for (const auto& facility : core_facilities())
    for (const auto command : facility.default_set)
      keys.push_back(core_command_key(facility.name, command));
  return keys;
}

// Passes one label as both window and web view. The shell's grants have no web-view patterns, so
// only the window patterns can match it.
CheckResult check(std::string_view key, std::string_view window, const CallOrigin& origin) {
  return check_capability(shell_table(), key, window, window, origin);
}

// True for a bypassed check too, since that also returns MatchedGrants; tests that care ask
// bypassed().
bool passes(std::string_view key, std::string_view window, const CallOrigin& origin) {
  return std::holds_alternative<MatchedGrants>(check(key, window, origin));
}

// The "(passed)" marker makes a call that was wrongly let through show up as a plain text
// mismatch.
std::string refusal_of(const CheckResult& result) {
  const auto* refused = std::get_if<Refusal>(&result);
  return refused ? refused->text : "(passed)";
}

// Gives local grants a marker text, so the order of a grant list can be compared as strings.
std::string remote_text(const CommandGrant& grant) {
  const auto* remote = std::get_if<RemoteOrigin>(&grant.origin);
  return remote ? remote->pattern.text() : "(local)";
}

TEST(CapabilityTable, SizesAndFixedFields) {
  const auto& table = shell_table();
  std::size_t grants = 0, windows = 0, remotes = 0, webviews = 0;
  for (const auto& [key, list] : table.allowed) {
    grants += list.size();
    for (const auto& grant : list) {
      windows += grant.window_patterns.size();
      webviews += grant.webview_patterns.size();
      remotes += std::holds_alternative<RemoteOrigin>(grant.origin) ? 1 : 0;
      EXPECT_FALSE(grant.scope.has_value());
    }
  }
  // The totals hang together: 122 keys with 4 grants each make 488, 3 window patterns per grant
  // make 1464, and 3 remote grants per key make 366. Granting one more command therefore raises
  // all four numbers.
  EXPECT_EQ(table.allowed.size(), 122u);
  EXPECT_EQ(grants, 488u);
  EXPECT_EQ(windows, 1464u);
  EXPECT_EQ(remotes, 366u);
  EXPECT_EQ(webviews, 0u);
  // With nothing denied, a refusal from this table means that no grant matched.
  EXPECT_TRUE(table.denied.empty());
  EXPECT_TRUE(table.command_scopes.empty());
  EXPECT_TRUE(table.global_scopes.empty());
  EXPECT_TRUE(table.app_commands_checked);
}

TEST(CapabilityTable, KeysAreTheOwnCommandsAndTheDefaultSets) {
  const auto expected = granted_keys();
  // Checked before the list becomes a set, which would hide repeats. 122 entries that equal the
  // table's 122 distinct keys leave no room for a duplicate.
  ASSERT_EQ(expected.size(), 122u);
  std::set<std::string> keys;
  for (const auto& [key, list] : shell_table().allowed) keys.insert(key);
  EXPECT_EQ(keys, std::set<std::string>(expected.begin(), expected.end()));
  EXPECT_TRUE(keys.contains("core:window|title"));
  EXPECT_TRUE(keys.contains("vemra_window_ctl"));
  EXPECT_FALSE(keys.contains("core:window|set_title"));
}

TEST(CapabilityTable, EveryKeyHasTheFourGrantsInOrder) {
  // The order is part of the contract here: position 0 is local, 1 the page origin, 2 the service
  // origin and 3 the wildcard. ReportsWhichGrantsMatched picks grants by these positions.
  const std::vector<std::string> remote_order = {"(local)", std::string(kOrigin),
                                                 std::string(kService), "https://*.vemra.test"};
  const std::vector<std::string> labels = {"main", "vemra-battle-*", "private-*"};
  for (const auto& [key, list] : shell_table().allowed) {
    SCOPED_TRACE(key);
    // An assertion that stops the test, because the loop uses i to index remote_order, which has
    // just four entries.
    ASSERT_EQ(list.size(), 4u);
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(remote_text(list[i]), remote_order[i]);
      std::vector<std::string> got;
      for (const auto& glob : list[i].window_patterns) got.push_back(glob.text());
      EXPECT_EQ(got, labels);
      EXPECT_TRUE(list[i].webview_patterns.empty());
    }
  }
}

TEST(CapabilityTable, DefaultOriginsComeFromTheBuildSettings) {
  // Without arguments the origins come from the build settings, and the domain is turned into a
  // wildcard pattern for its subdomains.
  EXPECT_EQ(trusted_origins(),
            (std::vector<std::string>{build::PLATFORM_ORIGIN, build::PLATFORM_SERVICE_ORIGIN,
                                      std::string("https://*.") + build::PLATFORM_DOMAIN}));
  // Leaving out the capability selects the default one, which must give the same four grants per
  // key.
  const auto table = build_capability_table(build_manifest_table());
  const auto& grants = table.allowed.at("tts_speak");
  ASSERT_EQ(grants.size(), 4u);
  EXPECT_EQ(remote_text(grants[1]), build::PLATFORM_ORIGIN);
  EXPECT_EQ(remote_text(grants[2]), build::PLATFORM_SERVICE_ORIGIN);
}

TEST(CapabilityCheck, EveryGrantedKeyPassesFromTheShellsOwnWindows) {
  // The wildcard spans several labels, so two.levels.vemra.test passes, and an explicit port 443
  // equals the https default.
  const CallOrigin origins[] = {
      LocalPage{},
      RemotePage{kPanel},
      RemotePage{"https://app.vemra.test/api/sso/session?ticket=t&next=%2F#x"},
      RemotePage{"https://api.vemra.test/"},
      RemotePage{"https://two.levels.vemra.test/any?q#f"},
      RemotePage{"https://app.vemra.test:443/"},
  };
  for (const auto& key : granted_keys()) {
    for (const auto& origin : origins) {
      // "private-" passes because the star may match nothing. The loops make 122 x 6 x 4 = 2928
      // checks.
      for (const auto window : {"main", "private-", "private-x", "vemra-battle-7"}) {
        SCOPED_TRACE(key + " from " + window);
        EXPECT_TRUE(passes(key, window, origin));
      }
    }
  }
}

TEST(CapabilityCheck, PagesOutsideTheTrustedOriginsAreRefused) {
  // Each address misses in its own way: the bare domain is not a subdomain, then come a wrong
  // scheme, a wrong port and foreign hosts. In the address with an @, the host is what follows it.
  // Text that is no address is refused like the rest and must not throw.
  for (const auto* address :
       {"https://vemra.test/", "http://app.vemra.test/app/sundrel", "https://app.vemra.test:8443/",
        "https://evil.example/", "https://app.vemra.test.evil.example/",
        "https://app.vemra.test@evil.example/", "not an address", "", "about:blank"}) {
    for (const auto& key : {"vemra_window_ctl", "tts_speak", "core:window|title"}) {
      SCOPED_TRACE(std::string(key) + " from " + address);
      // The text is the same as for an ungranted key, so it does not tell the page which part of
      // the check failed.
      EXPECT_EQ(refusal_of(check(key, "main", RemotePage{address})),
                "Command " + std::string(key) + " not allowed by ACL");
    }
  }
}

TEST(CapabilityCheck, WindowLabelsDecide) {
  // Labels are compared with case and as a whole: "xmain" and "main2" fail although they contain
  // "main", and "private" fails for want of the hyphen.
  const struct {
    std::string_view label;
    bool passes;
  } cases[] = {
      {"main", true},         {"private-", true},      {"private-abc", true},
      {"vemra-battle-", true}, {"vemra-battle-1", true}, {"vemra-game", false},
      {"Main", false},        {"xmain", false},        {"main2", false},
      {"Private-abc", false}, {"Vemra-battle-1", false}, {"private", false},
      {"", false},
  };
  for (const auto& c : cases) {
    for (const auto* key : {"tts_speak", "vemra_window_ctl", "core:event|listen"}) {
      SCOPED_TRACE(std::string(c.label) + " " + key);
      EXPECT_EQ(passes(key, c.label, LocalPage{}), c.passes);
      // A trusted origin does not make up for a wrong label; both must match within one grant.
      EXPECT_EQ(passes(key, c.label, RemotePage{kPanel}), c.passes);
    }
  }
}

TEST(CapabilityCheck, UngrantedKeysAreRefusedWithTheKeyAsSent) {
  // Keys are looked up exactly, with no trimming or case folding, so a trailing space or a capital
  // letter is enough to miss. The refusal quotes the key unchanged, even when it is empty.
  for (const auto* key :
       {"core:window|set_title", "core:window|close", "core:window|minimize",
        "core:app|app_hide", "core:webview|create_webview_window",
        "core:webview|clear_all_browsing_data", "vemra_nope", "VEMRA_WINDOW_CTL",
        "vemra_window_ctl ", "vemra_window", "core:window|Title", "core:nofacility|x", ""}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(refusal_of(check(key, "main", RemotePage{kPanel})),
              "Command " + std::string(key) + " not allowed by ACL");
    // A local page gets the same refusal: being local does not widen the set of granted keys.
    EXPECT_EQ(refusal_of(check(key, "main", LocalPage{})), refusal_text(key));
  }
}

TEST(CapabilityCheck, CommandsWithoutHandlersStillPass) {
  // The check is given the table, key, labels and origin but no handlers, so a pass does not
  // promise that anything answers the command.
  EXPECT_TRUE(passes("ferlu_devtools", "main", RemotePage{kPanel}));
  EXPECT_TRUE(passes("ferlu_set_options", "main", RemotePage{kPanel}));
  EXPECT_TRUE(passes("core:tray|new", "main", RemotePage{kPanel}));
  EXPECT_TRUE(passes("core:tray|set_tooltip", "main", RemotePage{kPanel}));
}

TEST(CapabilityCheck, ReportsWhichGrantsMatched) {
  // The panel address matches both its exact origin and the wildcard, hence positions 1 and 3,
  // while a.b.vemra.test matches the wildcard alone.
  const struct {
    CallOrigin origin;
    std::vector<std::size_t> grants;
  } cases[] = {
      {LocalPage{}, {0}},
      {RemotePage{kPanel}, {1, 3}},
      {RemotePage{"https://api.vemra.test/x"}, {2, 3}},
      {RemotePage{"https://a.b.vemra.test/"}, {3}},
  };
  const auto& all = shell_table().allowed.at("vemra_window_ctl");
  for (const auto& c : cases) {
    const auto result = check("vemra_window_ctl", "main", c.origin);
    ASSERT_TRUE(std::holds_alternative<MatchedGrants>(result));
    const auto& matched = std::get<MatchedGrants>(result);
    EXPECT_FALSE(matched.bypassed());
    EXPECT_EQ(matched.size(), c.grants.size());
    std::vector<const CommandGrant*> expected;
    for (const auto i : c.grants) expected.push_back(&all[i]);
    // Compares pointers, so the check must return the table's own grants in table order, not
    // copies.
    EXPECT_EQ(matched.list(), expected);
  }
}

TEST(CapabilityCheck, ChannelFetchSkipsTheCheck) {
  ASSERT_TRUE(is_channel_fetch(kChannelFetchKey));
  EXPECT_FALSE(is_channel_fetch("core:channel|fetch2"));
  // Neither this label nor this origin has a grant, so the pass can come only from the bypass.
  const auto result = check(kChannelFetchKey, "vemra-game", RemotePage{"https://evil.example/"});
  ASSERT_TRUE(std::holds_alternative<MatchedGrants>(result));
  EXPECT_TRUE(std::get<MatchedGrants>(result).bypassed());
}

TEST(CapabilityCheck, OtherTrustedOriginsAreHonoured) {
  // A second table built from other origins shows that the trusted hosts come from the capability;
  // the usual test host is refused by it.
  const auto table = build_capability_table(
      build_manifest_table(),
      shell_capability(trusted_origins("https://panel.example.org", "https://svc.example.org",
                                       "example.org")));
  auto from = [&](std::string_view address) {
    return std::holds_alternative<MatchedGrants>(
        check_capability(table, "tts_speak", "main", "main", RemotePage{address}));
  };
  EXPECT_TRUE(from("https://panel.example.org/app"));
  EXPECT_TRUE(from("https://x.y.example.org/"));
  EXPECT_FALSE(from("https://example.org/"));
  EXPECT_FALSE(from("https://app.vemra.test/"));
}

// A small catalogue of its own, for the parts of the check the shell's table leaves empty.
ManifestTable sample_manifests() {
  // The app manifest has three commands and no default set. The tools manifest grants "hammer" by
  // default and "saw" only through the set "cutting", so the tests can tell the two sets apart.
  ManifestTable manifests;
  constexpr std::array<std::string_view, 3> own = {"say", "hush", "look"};
  manifests.emplace(kAppManifestName, manifest_for_commands(own, std::nullopt));
  constexpr std::array<std::string_view, 2> tools = {"hammer", "saw"};
  constexpr std::array<std::string_view, 1> tools_default = {"hammer"};
  auto tools_manifest = manifest_for_commands(tools, tools_default);
  // The set names "allow-saw", one of the allow and deny permissions that manifest_for_commands
  // provides for its commands.
  tools_manifest.named_sets.emplace(
      "cutting", PermissionSet{.identifier = "cutting", .description = "", .permissions = {"allow-saw"}});
  manifests.emplace("core:tools", std::move(tools_manifest));
  return manifests;
}

// Unlike the shell's capability, this one has a web-view pattern that differs from its window
// label, so each can be tried alone.
CapabilityDescription sample_capability(std::vector<std::string> permissions) {
  return {.permissions = std::move(permissions),
          .windows = {"main"},
          .webviews = {"pane-*"},
          .local = true,
          .remote_urls = {"https://app.vemra.test"}};
}

TEST(CapabilityBuild, ResolvesSetsAndDenials) {
  const auto table = build_capability_table(
      sample_manifests(),
      sample_capability({"allow-say", "allow-hush", "deny-hush", "core:tools:default",
                         "core:tools:cutting"}));
  std::set<std::string> allowed, denied;
  for (const auto& [key, list] : table.allowed) allowed.insert(key);
  for (const auto& [key, list] : table.denied) denied.insert(key);
  // Commands of the app manifest keep bare keys, while the others are prefixed with their
  // manifest's name. "saw" arrives through "cutting", and "look" is missing because no permission
  // names it.
  EXPECT_EQ(allowed, (std::set<std::string>{"say", "hush", "core:tools|hammer", "core:tools|saw"}));
  // "hush" stays in the allowed list as well: a denial does not remove the grant, it is applied
  // when a call is checked.
  EXPECT_EQ(denied, (std::set<std::string>{"hush"}));

  auto passes_in = [&](std::string_view key, std::string_view window, std::string_view webview) {
    return std::holds_alternative<MatchedGrants>(
        check_capability(table, key, window, webview, RemotePage{kPanel}));
  };
  // Denied wins over allowed.
  EXPECT_EQ(refusal_of(check_capability(table, "hush", "main", "main", RemotePage{kPanel})),
            "Command hush not allowed by ACL");
  EXPECT_TRUE(passes_in("say", "main", "main"));
  // A web-view label alone admits the call.
  EXPECT_TRUE(passes_in("say", "other", "pane-1"));
  // Neither label matches here, so the granted key and trusted origin are not enough.
  EXPECT_FALSE(passes_in("say", "other", "other"));
  EXPECT_FALSE(passes_in("look", "main", "main"));
}

TEST(CapabilityBuild, OwnCommandsSkipTheCheckOnlyWithoutAnOwnManifest) {
  auto manifests = sample_manifests();
  // Removing the app manifest is what turns app_commands_checked off; the table is otherwise built
  // as usual.
  manifests.erase(std::string(kAppManifestName));
  const auto table = build_capability_table(manifests, sample_capability({"core:tools:default"}));
  EXPECT_FALSE(table.app_commands_checked);
  // The label "any" matches no pattern, so this pass comes from the bypass and not from a grant.
  const auto local = check_capability(table, "say", "any", "any", LocalPage{});
  ASSERT_TRUE(std::holds_alternative<MatchedGrants>(local));
  EXPECT_TRUE(std::get<MatchedGrants>(local).bypassed());
  // The bypass covers local pages only; a remote page still needs a grant.
  EXPECT_EQ(refusal_of(check_capability(table, "say", "main", "main", RemotePage{kPanel})),
            "Command say not allowed by ACL");
  // Facility commands stay checked even for local pages, and the default set grants "hammer" but
  // not "saw".
  EXPECT_EQ(refusal_of(check_capability(table, "core:tools|saw", "main", "main", LocalPage{})),
            "Command core:tools|saw not allowed by ACL");
}

TEST(CapabilityBuild, FailuresStopTheBuild) {
  // Each row must fail while the table is being built, before any call is checked. The plain
  // "default" row fails because the sample app manifest has no default set.
  const struct {
    const char* what;
    ManifestTable manifests;
    CapabilityDescription capability;
  } cases[] = {
      {"unknown permission", sample_manifests(), sample_capability({"allow-nope"})},
      {"unknown manifest", sample_manifests(), sample_capability({"core:nope:default"})},
      {"unknown set item", sample_manifests(), sample_capability({"core:tools:allow-drill"})},
      {"no default set", sample_manifests(), sample_capability({"default"})},
      {"bad pattern", sample_manifests(),
       [] {
         auto c = sample_capability({"allow-say"});
         // One bad pattern stops the build even though the list also holds a valid one.
         c.remote_urls.push_back("https://app.vemra.test/only/here");
         return c;
       }()},
      {"bad pattern, nothing granted", sample_manifests(),
       [] {
         // No permission is granted here, so the patterns must be checked even when no grant would
         // use them.
         auto c = sample_capability({});
         c.remote_urls = {"nonsense"};
         return c;
       }()},
      {"sets naming each other",
       [] {
         ManifestTable m;
         // "a:default" leads to "b:default" and back again, so resolving must notice the loop and
         // throw instead of recursing without end.
         PermissionManifest a, b;
         a.default_set = DefaultSet{.identifier = "default", .description = "", .permissions = {"b:default"}};
         b.default_set = DefaultSet{.identifier = "default", .description = "", .permissions = {"a:default"}};
         m.emplace("a", std::move(a));
         m.emplace("b", std::move(b));
         return m;
       }(),
       sample_capability({"a:default"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW((void)build_capability_table(c.manifests, c.capability), std::runtime_error);
  }
}

}  // namespace
}  // namespace vemra::context
