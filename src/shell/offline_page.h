// The main window's own page for a panel that cannot be reached: bilingual, with a retry.
#pragma once

#include <string>
#include <string_view>

#include "platform/window.h"

namespace vemra::shell {

inline constexpr int kStatusOperationCanceled = 14;

std::string html_escape(std::string_view text);
std::string offline_page_html(std::string_view title, int status, std::string_view retry_url);

// Shows the page on every failed top-level navigation of `window` except a cancelled one.
void install_offline_page(platform::Window& window, std::string title, std::string retry_url);

}  // namespace vemra::shell
