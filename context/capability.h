// The resolved capability: which page origins and windows may call which command keys, and
// the check made before every page call.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/label_glob.h"
#include "context/manifests.h"
#include "context/url_pattern.h"

namespace vemra::context {

// The platform's internal data-channel fetch; it is never checked.
inline constexpr std::string_view kChannelFetchKey = "core:channel|fetch";
bool is_channel_fetch(std::string_view key) noexcept;

// A page served by the shell itself from its embedded assets.
struct LocalOrigin {};
// A page whose address matches the pattern.
struct RemoteOrigin {
  UrlPattern pattern;
};
using GrantOrigin = std::variant<LocalOrigin, RemoteOrigin>;

struct CommandGrant {
  GrantOrigin origin;
  std::vector<LabelGlob> window_patterns;
  std::vector<LabelGlob> webview_patterns;
  std::optional<std::size_t> scope;  // index into command_scopes
};

// By command key: an own command's name, or core_command_key(facility, command).
using GrantTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

struct CapabilityTable {
  GrantTable allowed;
  GrantTable denied;
  std::vector<nlohmann::json> command_scopes;
  std::map<std::string, std::vector<nlohmann::json>, std::less<>> global_scopes;
  // When false, own commands from the shell's own pages skip the check.
  bool app_commands_checked = true;
};

// What a capability grants, before it is resolved against the manifests.
struct CapabilityDescription {
  // "allow-tts-speak" (own manifest), "core:default", "core:path:allow-join", ...
  std::vector<std::string> permissions;
  std::vector<std::string> windows;   // label globs
  std::vector<std::string> webviews;  // label globs
  bool local = true;                  // grant the shell's own pages
  std::vector<std::string> remote_urls;
};

// PLATFORM_ORIGIN, PLATFORM_SERVICE_ORIGIN and every https host under PLATFORM_DOMAIN.
std::vector<std::string> trusted_origins(std::string_view platform_origin,
                                         std::string_view service_origin,
                                         std::string_view platform_domain);
// The same from the build settings.
std::vector<std::string> trusted_origins();

// The shell's one capability: its 30 own allow-permissions and "core:default", for the windows
// "main", "vemra-battle-*" and "private-*", from its own pages and the given origins.
CapabilityDescription shell_capability(std::vector<std::string> remote_urls);

// Resolves the permissions recursively and compiles every pattern. Throws std::runtime_error
// on an unknown manifest, permission or set, on sets that nest without end, and on a pattern
// that does not compile.
CapabilityTable build_capability_table(const ManifestTable& manifests,
                                       const CapabilityDescription& capability);
// shell_capability(trusted_origins()).
CapabilityTable build_capability_table(const ManifestTable& manifests);

struct LocalPage {};
struct RemotePage {
  std::string_view address;  // the calling page's full address; must outlive the check
};
using CallOrigin = std::variant<LocalPage, RemotePage>;

// The grants of one key that admitted a call, or a call that skipped the check.
class MatchedGrants {
 public:
  static MatchedGrants bypass() { return MatchedGrants({}, 0, true); }
  MatchedGrants(std::span<const CommandGrant> grants, std::uint64_t mask, bool bypassed = false)
      : grants_(grants), mask_(mask), bypassed_(bypassed) {}

  bool bypassed() const { return bypassed_; }
  std::size_t size() const;
  bool contains(std::size_t index) const { return index < 64 && ((mask_ >> index) & 1U); }
  std::vector<const CommandGrant*> list() const;

 private:
  std::span<const CommandGrant> grants_;  // all grants of the key
  std::uint64_t mask_;                    // bit i: grant i matched
  bool bypassed_;
};

// A refused call: the text its pending call is rejected with.
struct Refusal {
  std::string text;
  bool operator==(const Refusal&) const = default;
};
using CheckResult = std::variant<MatchedGrants, Refusal>;

// "Command " + key + " not allowed by ACL".
std::string refusal_text(std::string_view key);

// The check of one page call. Allocates only for a refusal.
CheckResult check_capability(const CapabilityTable& table, std::string_view key,
                                       std::string_view window_label,
                                       std::string_view webview_label, const CallOrigin& origin);

}  // namespace vemra::context
