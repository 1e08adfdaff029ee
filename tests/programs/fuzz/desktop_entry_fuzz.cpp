// Whatever a desktop entry holds, and whatever its file is named, a kept entry is an object of
// five texts that writes out as valid UTF-8 and names the maker in its name or its id.
#include <cstdlib>
#include <string>
#include <string_view>

#include "src/programs/desktop_entries.h"
#include "src/programs/maker_name.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  // The first line is the desktop-file id, the rest the entry's text.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = input.find('\n');
  const std::string id(input.substr(0, line_end));
  const std::string_view text = line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);
  const auto app = vemra::programs::read_desktop_entry(text, id);
  if (!app) return 0;
  for (const char* field : {"key", "name", "version", "location", "icon"}) {
    if (!app->contains(field) || !app->at(field).is_string()) std::abort();
  }
  if (app->size() != 5) std::abort();
  if (!vemra::programs::names_the_maker(app->at("name").get<std::string>()) &&
      !vemra::programs::names_the_maker(id)) {
    std::abort();
  }
  (void)app->dump();  // throws on text that is not UTF-8
  return 0;
}
