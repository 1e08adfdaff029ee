#include "platform/base_folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace vemra::platform {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
  std::optional<fs::path> folder;
  if (SUCCEEDED(result) && path) folder = fs::path(path);
  CoTaskMemFree(path);  // owed even when the call fails
  return folder;
}

struct NamedFolder {
  std::string_view name;
  const KNOWNFOLDERID* id;
  bool per_application;
};

// Roaming data and settings follow the user between machines; caches stay on this one.
const NamedFolder kFolders[] = {
    {"home", &FOLDERID_Profile, false},
    {"data", &FOLDERID_RoamingAppData, false},
    {"local_data", &FOLDERID_LocalAppData, false},
    {"config", &FOLDERID_RoamingAppData, false},
    {"cache", &FOLDERID_LocalAppData, false},
    {"app_data", &FOLDERID_RoamingAppData, true},
    {"app_local_data", &FOLDERID_LocalAppData, true},
    {"app_config", &FOLDERID_RoamingAppData, true},
    {"app_cache", &FOLDERID_LocalAppData, true},
    {"desktop", &FOLDERID_Desktop, false},
    {"document", &FOLDERID_Documents, false},
    {"download", &FOLDERID_Downloads, false},
    {"picture", &FOLDERID_Pictures, false},
    {"video", &FOLDERID_Videos, false},
    {"audio", &FOLDERID_Music, false},
    {"public", &FOLDERID_Public, false},
    {"template", &FOLDERID_Templates, false},
};

}  // namespace

std::optional<fs::path> user_base_folder(std::string_view name, const std::string& id) {
  for (const auto& folder : kFolders) {
    if (folder.name != name) continue;
    auto path = known_folder(*folder.id);
    if (path && folder.per_application) *path /= fs::path(id);  // the identifier is ASCII
    return path;
  }
  return std::nullopt;  // "runtime" too: Windows has no such folder
}

}  // namespace vemra::platform
