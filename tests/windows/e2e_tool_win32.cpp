// What the end-to-end test does on the Windows side:
//   store <text>           writes the shared record's credential as the shell's programs do
//   record                 prints "present" or "absent"
//   resources <program>    prints the program's icon, manifest and product name, one a line
#include <windows.h>

#include <cstdio>
#include <string>

#include "shared-signin/context.h"
#include "shared-signin/vault.h"

namespace {

std::string narrow(const wchar_t* wide) {
  std::string text;
  for (; *wide; ++wide) text += static_cast<char>(*wide);  // the test's texts are ASCII
  return text;
}

int resources(const wchar_t* program) {
  HMODULE module = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return 1;
  // RT_GROUP_ICON (14) and RT_MANIFEST (24), each with the id 1.
  std::printf("icon %s\n", FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)) ? "yes" : "no");
  std::printf("manifest %s\n", FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)) ? "yes" : "no");
  FreeLibrary(module);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program, &ignored);
  std::string info(size, '\0');
  wchar_t* name = nullptr;
  UINT length = 0;
  if (size && GetFileVersionInfoW(program, 0, size, info.data()) &&
      VerQueryValueW(info.data(), L"\\StringFileInfo\\000004b0\\ProductName", reinterpret_cast<void**>(&name), &length))
    std::printf("product %s\n", narrow(name).c_str());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace vemra::shared_signin;
  if (argc == 3 && std::wstring(argv[1]) == L"store")
    return store_shared_record(SigninContext{}, narrow(argv[2])) ? 0 : 1;
  if (argc == 2 && std::wstring(argv[1]) == L"record") {
    const auto loaded = load_shared_record(SigninContext{});
    if (!loaded) return 1;
    std::puts(loaded.value() ? "present" : "absent");
    return 0;
  }
  if (argc == 3 && std::wstring(argv[1]) == L"resources") return resources(argv[2]);
  return 2;
}
