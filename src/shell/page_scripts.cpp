#include "src/shell/page_scripts.h"

#include <cstddef>
#include <string_view>

#include "src/shell/script_string.h"
#include "vemra/build_config.h"

extern const unsigned char vemra_speech_bridge_js[];
extern const std::size_t vemra_speech_bridge_js_size;
extern const unsigned char vemra_scope_guard_js[];
extern const std::size_t vemra_scope_guard_js_size;
extern const unsigned char vemra_installer_bridge_js[];
extern const std::size_t vemra_installer_bridge_js_size;

namespace vemra::shell {
namespace {

constexpr std::string_view kDomainPlaceholder = "__VEMRA_PLATFORM_DOMAIN__";

std::string embedded(const unsigned char* bytes, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(bytes), size);
}

// The scripts name the platform's domain by a placeholder, so they stay plain files that the
// script tests can load with a domain of their own.
std::string with_domain(std::string script) {
  const std::string domain = script_string(build::PLATFORM_DOMAIN);
  for (auto at = script.find(kDomainPlaceholder); at != std::string::npos;
       at = script.find(kDomainPlaceholder, at + domain.size()))
    script.replace(at, kDomainPlaceholder.size(), domain);
  return script;
}

}  // namespace

const std::string& page_scripts() {
  static const std::string scripts =
      with_domain(embedded(vemra_speech_bridge_js, vemra_speech_bridge_js_size) + "\n" +
                  embedded(vemra_scope_guard_js, vemra_scope_guard_js_size) + "\n" +
                  embedded(vemra_installer_bridge_js, vemra_installer_bridge_js_size) + "\n");
  return scripts;
}

}  // namespace vemra::shell
