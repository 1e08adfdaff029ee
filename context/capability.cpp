#include "context/capability.h"

#include <bit>
#include <set>
#include <stdexcept>
#include <utility>

#include "context/core_catalogue.h"
#include "vemra/build_config.h"

namespace vemra::context {

namespace {

// One key's grants are tracked in a 64-bit mask.
constexpr std::size_t kMaxGrantsPerKey = 64;
// Deeper than any real catalogue; stops sets that name each other.
constexpr int kMaxSetDepth = 16;

std::runtime_error build_failure(std::string text) { return std::runtime_error(std::move(text)); }

// An own command's key is its name; a facility command's names its manifest too.
std::string command_key(std::string_view manifest, std::string_view command) {
  if (manifest == kAppManifestName) return std::string(command);
  std::string key(manifest);
  key += '|';
  key += command;
  return key;
}

class Resolver {
 public:
  explicit Resolver(const ManifestTable& manifests) : manifests_(manifests) {}

  // "allow-x" names a permission of the own manifest; "m:id" permission or set `id` of
  // manifest `m` (the last ":" splits).
  void grant(std::string_view reference, int depth = 0) {
    const auto colon = reference.rfind(':');
    if (colon == std::string_view::npos) {
      grant_in(kAppManifestName, reference, depth);
    } else {
      grant_in(reference.substr(0, colon), reference.substr(colon + 1), depth);
    }
  }

  std::set<std::string> allowed;
  std::set<std::string> denied;

 private:
  void grant_in(std::string_view manifest_name, std::string_view id, int depth) {
    if (depth > kMaxSetDepth)
      throw build_failure("permission sets nest too deep at \"" + std::string(id) + "\"");
    const auto manifest = manifests_.find(manifest_name);
    if (manifest == manifests_.end())
      throw build_failure("unknown permission manifest \"" + std::string(manifest_name) + "\"");
    const PermissionSet* set = nullptr;
    if (id == "default") {
      if (!manifest->second.default_set)
        throw build_failure("manifest \"" + std::string(manifest_name) + "\" has no default set");
      set = &*manifest->second.default_set;
    } else if (const auto named = manifest->second.named_sets.find(id);
               named != manifest->second.named_sets.end()) {
      set = &named->second;
    }
    if (set) {
      for (const auto& item : set->permissions) {
        if (item.find(':') != std::string::npos) {
          grant(item, depth + 1);
        } else {
          grant_in(manifest_name, item, depth + 1);
        }
      }
      return;
    }
    const auto entry = manifest->second.permissions.find(id);
    if (entry == manifest->second.permissions.end())
      throw build_failure("unknown permission \"" + std::string(id) + "\" in manifest \"" +
                          std::string(manifest_name) + "\"");
    for (const auto& command : entry->second.allow) allowed.insert(command_key(manifest_name, command));
    for (const auto& command : entry->second.deny) denied.insert(command_key(manifest_name, command));
  }

  const ManifestTable& manifests_;
};

std::vector<LabelGlob> globs(const std::vector<std::string>& patterns) {
  return {patterns.begin(), patterns.end()};
}

// Every key gets its own grants, each pattern compiled here.
std::vector<CommandGrant> grants_of(const CapabilityDescription& capability) {
  std::vector<CommandGrant> grants;
  auto add = [&](GrantOrigin origin) {
    grants.push_back(CommandGrant{.origin = std::move(origin),
                                  .window_patterns = globs(capability.windows),
                                  .webview_patterns = globs(capability.webviews),
                                  .scope = std::nullopt});
  };
  if (capability.local) add(LocalOrigin{});
  for (const auto& url : capability.remote_urls) add(RemoteOrigin{.pattern = UrlPattern(url)});
  if (grants.size() > kMaxGrantsPerKey) throw build_failure("too many grants for one command");
  return grants;
}

void fill(GrantTable& table, const std::set<std::string>& keys,
          const CapabilityDescription& capability) {
  for (const auto& key : keys) table.emplace(key, grants_of(capability));
}

// What the check knows of the caller. The address is parsed at most once per call, and only
// when a remote grant's labels already match: parsing dominates the check's cost.
class Caller {
 public:
  Caller(std::string_view window_label, std::string_view webview_label, const CallOrigin& origin)
      : window_label(window_label),
        webview_label(webview_label),
        remote_(std::get_if<RemotePage>(&origin)) {}

  bool local() const { return remote_ == nullptr; }
  const std::optional<PageAddress>& address() const {
    if (!parsed_ && remote_) address_ = parse_page_address(remote_->address);
    parsed_ = true;
    return address_;
  }

  const std::string_view window_label;
  const std::string_view webview_label;

 private:
  const RemotePage* remote_;
  mutable bool parsed_ = false;
  mutable std::optional<PageAddress> address_;  // none for local pages and bad addresses
};

bool any_matches(const std::vector<LabelGlob>& patterns, std::string_view label) {
  for (const auto& pattern : patterns)
    if (pattern.matches(label)) return true;
  return false;
}

bool admits(const CommandGrant& grant, const Caller& caller) {
  const bool local_grant = std::holds_alternative<LocalOrigin>(grant.origin);
  if (local_grant != caller.local()) return false;
  if (!any_matches(grant.webview_patterns, caller.webview_label) &&
      !any_matches(grant.window_patterns, caller.window_label))
    return false;
  if (local_grant) return true;
  const auto& address = caller.address();
  return address.has_value() && std::get<RemoteOrigin>(grant.origin).pattern.matches(*address);
}

std::uint64_t matching(const std::vector<CommandGrant>& grants, const Caller& caller) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < grants.size(); ++i)
    if (admits(grants[i], caller)) mask |= std::uint64_t{1} << i;
  return mask;
}

}  // namespace

bool is_channel_fetch(std::string_view key) noexcept { return key == kChannelFetchKey; }

std::vector<std::string> trusted_origins(std::string_view platform_origin,
                                         std::string_view service_origin,
                                         std::string_view platform_domain) {
  return {std::string(platform_origin), std::string(service_origin),
          "https://*." + std::string(platform_domain)};
}

std::vector<std::string> trusted_origins() {
  return trusted_origins(build::PLATFORM_ORIGIN, build::PLATFORM_SERVICE_ORIGIN,
                         build::PLATFORM_DOMAIN);
}

CapabilityDescription shell_capability(std::vector<std::string> remote_urls) {
  CapabilityDescription capability{.permissions = {},
                                   .windows = {"main", "vemra-battle-*", "private-*"},
                                   .webviews = {},
                                   .local = true,
                                   .remote_urls = std::move(remote_urls)};
  for (const auto command : own_command_names())
    capability.permissions.push_back(permission_pair(command).allow);
  capability.permissions.push_back(std::string(kCoreManifestName) + ":default");
  return capability;
}

CapabilityTable build_capability_table(const ManifestTable& manifests,
                                       const CapabilityDescription& capability) {
  Resolver resolver(manifests);
  for (const auto& permission : capability.permissions) resolver.grant(permission);
  CapabilityTable table;
  fill(table.allowed, resolver.allowed, capability);
  fill(table.denied, resolver.denied, capability);
  // A bad pattern fails the build even when nothing is granted.
  if (resolver.allowed.empty() && resolver.denied.empty()) (void)grants_of(capability);
  table.app_commands_checked = manifests.contains(kAppManifestName);
  return table;
}

CapabilityTable build_capability_table(const ManifestTable& manifests) {
  return build_capability_table(manifests, shell_capability(trusted_origins()));
}

std::size_t MatchedGrants::size() const { return static_cast<std::size_t>(std::popcount(mask_)); }

std::vector<const CommandGrant*> MatchedGrants::list() const {
  std::vector<const CommandGrant*> out;
  for (std::size_t i = 0; i < grants_.size(); ++i)
    if (contains(i)) out.push_back(&grants_[i]);
  return out;
}

std::string refusal_text(std::string_view key) {
  std::string text = "Command ";
  text += key;
  text += " not allowed by ACL";
  return text;
}

CheckResult check_capability(const CapabilityTable& table, std::string_view key,
                             std::string_view window_label, std::string_view webview_label,
                             const CallOrigin& origin) {
  if (is_channel_fetch(key)) return MatchedGrants::bypass();
  const Caller caller(window_label, webview_label, origin);
  if (caller.local() && !table.app_commands_checked && !key.starts_with("core:"))
    return MatchedGrants::bypass();
  if (const auto denied = table.denied.find(key);
      denied != table.denied.end() && matching(denied->second, caller) != 0)
    return Refusal{refusal_text(key)};
  const auto allowed = table.allowed.find(key);
  if (allowed == table.allowed.end()) return Refusal{refusal_text(key)};
  const auto mask = matching(allowed->second, caller);
  if (mask == 0) return Refusal{refusal_text(key)};
  return MatchedGrants(allowed->second, mask);
}

}  // namespace vemra::context
