#include "platform/base_folders.h"

#include <glib.h>

namespace vemra::platform {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> user_dir(GUserDirectory which) {
  const char* dir = g_get_user_special_dir(which);
  if (!dir) return std::nullopt;
  return fs::path(dir);
}

}  // namespace

std::optional<fs::path> user_base_folder(std::string_view name, const std::string& id) {
  if (name == "home") return fs::path(g_get_home_dir());
  if (name == "data" || name == "local_data") return fs::path(g_get_user_data_dir());
  if (name == "config") return fs::path(g_get_user_config_dir());
  if (name == "cache") return fs::path(g_get_user_cache_dir());
  if (name == "app_data" || name == "app_local_data") return fs::path(g_get_user_data_dir()) / id;
  if (name == "app_config") return fs::path(g_get_user_config_dir()) / id;
  if (name == "app_cache") return fs::path(g_get_user_cache_dir()) / id;
  if (name == "runtime") return fs::path(g_get_user_runtime_dir());
  if (name == "desktop") return user_dir(G_USER_DIRECTORY_DESKTOP);
  if (name == "document") return user_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (name == "download") return user_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (name == "picture") return user_dir(G_USER_DIRECTORY_PICTURES);
  if (name == "video") return user_dir(G_USER_DIRECTORY_VIDEOS);
  if (name == "audio") return user_dir(G_USER_DIRECTORY_MUSIC);
  if (name == "public") return user_dir(G_USER_DIRECTORY_PUBLIC_SHARE);
  if (name == "template") return user_dir(G_USER_DIRECTORY_TEMPLATES);
  return std::nullopt;
}

}  // namespace vemra::platform
