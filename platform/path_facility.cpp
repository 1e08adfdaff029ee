#include "platform/path_facility.h"

#include <filesystem>
#include <map>

#include "platform/app.h"
#include "platform/base_folders.h"
#include "platform/facility_args.h"
#include "platform/os.h"
#include "platform/path_text.h"

namespace vemra::platform {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The base folders pages may ask for, by name.
std::optional<fs::path> base_directory(App& app, std::string_view name) {
  if (name == "temp") return temp_dir();
  if (name == "resource" || name == "executable") {
    auto exe = current_executable();
    if (exe) return exe.value().parent_path();
    return std::nullopt;
  }
  return user_base_folder(name, app.context().config.identifier);
}

std::optional<std::vector<std::string>> text_list(const InvokeCall& call, const char* key) {
  if (!call.args.is_object() || !call.args.contains(key) || !call.args[key].is_array()) return std::nullopt;
  std::vector<std::string> items;
  for (const auto& item : call.args[key]) {
    if (!item.is_string()) return std::nullopt;
    items.push_back(item.get<std::string>());
  }
  return items;
}

// Lexically normal and without a trailing separator, except a root's ("/", "C:\"), which
// would otherwise name another folder.
fs::path normal_form(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal.empty() ? fs::path(".") : normal;
}

// Pages send and read UTF-8: a path's own narrow form is the ANSI code page on Windows.
std::string normalized(const fs::path& path) { return path_to_utf8(normal_form(path)); }

}  // namespace

void call_path(App& app, InvokeCall& call, std::string_view command) {
  if (command == "resolve_directory") {
    auto name = facility_text_arg(call, "directory");
    if (!name) return reject_missing(call, "directory");
    auto base = base_directory(app, *name);
    if (!base) return call.responder.reject("unknown or unavailable base directory: " + *name);
    auto sub = facility_text_arg(call, "path");
    return call.responder.resolve(normalized(sub ? *base / path_from_utf8(*sub) : *base));
  }
  if (command == "join" || command == "resolve") {
    auto parts = text_list(call, "paths");
    if (!parts) return reject_missing(call, "paths");
    fs::path joined = command == "resolve" ? fs::current_path() : fs::path();
    for (const auto& part : *parts) joined /= path_from_utf8(part);
    return call.responder.resolve(normalized(joined));
  }
  auto text = facility_text_arg(call, "path");
  if (!text) return reject_missing(call, "path");
  const fs::path path = path_from_utf8(*text);
  if (command == "normalize") return call.responder.resolve(normalized(path));
  if (command == "is_absolute") return call.responder.resolve(path.is_absolute());
  if (command == "dirname") {
    fs::path parent = normal_form(path).parent_path();
    if (parent.empty()) return call.responder.reject("the path has no parent folder");
    return call.responder.resolve(path_to_utf8(parent));
  }
  if (command == "extname") {
    std::string extension = path_to_utf8(path.filename().extension());
    if (extension.empty()) return call.responder.reject("the path has no extension");
    return call.responder.resolve(extension.substr(1));
  }
  if (command == "basename") {
    std::string name = path_to_utf8(normal_form(path).filename());
    auto ext = facility_text_arg(call, "ext");
    if (ext && name.size() > ext->size() && name.ends_with(*ext)) name.resize(name.size() - ext->size());
    return call.responder.resolve(name);
  }
  call.responder.reject("path." + std::string(command) + " is not offered by this shell");
}

}  // namespace vemra::platform
