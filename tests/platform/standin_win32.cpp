// The one stand-in program of the Windows tests: what it does is named by its first argument.
//   args <a>...             prints each further argument as [a], in UTF-8
//   exit <n>                exits with code n
//   fill <out> <err> <n>    writes <err> bytes 'e' to stderr, then <out> bytes 'o' to stdout, exits n
//   stdin                   prints "closed", or what reading standard input gave ("empty", "data")
//   stdout-kind             prints to stderr "none", "null" or "other" for its standard output
//   tag <text> <n>          prints <text> to stdout and stderr, exits n
//   sleep-then-touch <ms> <file>  waits, then creates the file
// With %STANDIN_RECORD% set it is a stand-in for the program it was copied as (powershell.exe,
// explorer.exe, ...) instead: it appends its name and arguments to that file (see
// standin_record_win32.h), prints the file %STANDIN_PRINT% names, and exits with %STANDIN_EXIT%
// (default 0).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

std::string utf8(const wchar_t* wide) {
  int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  return text;
}

void put(DWORD which, const std::string& text) {
  HANDLE out = GetStdHandle(which);
  DWORD written = 0;
  for (std::size_t done = 0; done < text.size(); done += written)
    if (!WriteFile(out, text.data() + done, static_cast<DWORD>(text.size() - done), &written, nullptr)) return;
}

std::wstring environment(const wchar_t* name) {
  wchar_t value[32768];
  DWORD size = GetEnvironmentVariableW(name, value, 32768);
  return size > 0 && size < 32768 ? std::wstring(value, size) : std::wstring();
}

std::wstring own_name() {
  wchar_t path[MAX_PATH];
  DWORD size = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path, size);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".exe") == 0) name.resize(name.size() - 4);
  return name;
}

// The whole record of one run in one append, so runs at the same time never interleave.
int stand_in(const std::wstring& name, int argc, wchar_t** argv) {
  std::string record = "program=" + utf8(name.c_str()) + "\n";
  for (int i = 1; i < argc; ++i) record += "arg=" + utf8(argv[i]) + "\n";
  record += "end\n";
  HANDLE file = CreateFileW(environment(L"STANDIN_RECORD").c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
  }
  const std::wstring print_file = environment(L"STANDIN_PRINT");
  if (!print_file.empty()) {
    HANDLE printed = CreateFileW(print_file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (printed != INVALID_HANDLE_VALUE) {
      char buffer[65536];
      DWORD n = 0;
      while (ReadFile(printed, buffer, sizeof buffer, &n, nullptr) && n > 0) put(STD_OUTPUT_HANDLE, std::string(buffer, n));
      CloseHandle(printed);
    }
  }
  return static_cast<int>(std::wcstoul(environment(L"STANDIN_EXIT").c_str(), nullptr, 10));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (!environment(L"STANDIN_RECORD").empty()) return stand_in(own_name(), argc, argv);
  if (argc < 2) return 100;
  const std::wstring mode = argv[1];
  if (mode == L"args") {
    std::string line;
    for (int i = 2; i < argc; ++i) line += "[" + utf8(argv[i]) + "]";
    put(STD_OUTPUT_HANDLE, line);
    return 0;
  }
  if (mode == L"exit" && argc == 3) return static_cast<int>(std::wcstoul(argv[2], nullptr, 10));
  if (mode == L"fill" && argc == 5) {
    put(STD_ERROR_HANDLE, std::string(std::wcstoul(argv[3], nullptr, 10), 'e'));
    put(STD_OUTPUT_HANDLE, std::string(std::wcstoul(argv[2], nullptr, 10), 'o'));
    return static_cast<int>(std::wcstoul(argv[4], nullptr, 10));
  }
  if (mode == L"stdin") {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (!in || in == INVALID_HANDLE_VALUE) {
      put(STD_OUTPUT_HANDLE, "closed");
      return 0;
    }
    char byte;
    DWORD n = 0;
    bool read = ReadFile(in, &byte, 1, &n, nullptr);
    put(STD_OUTPUT_HANDLE, read && n == 1 ? "data" : "empty");
    return 0;
  }
  if (mode == L"stdout-kind") {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const char* kind = "other";
    if (!out || out == INVALID_HANDLE_VALUE) {
      kind = "none";
    } else {
      // Writes to the null device succeed and go nowhere; its file type is "character".
      DWORD written = 0;
      if (GetFileType(out) == FILE_TYPE_CHAR && WriteFile(out, "x", 1, &written, nullptr)) kind = "null";
    }
    put(STD_ERROR_HANDLE, kind);
    return 0;
  }
  if (mode == L"tag" && argc == 4) {
    put(STD_OUTPUT_HANDLE, utf8(argv[2]));
    put(STD_ERROR_HANDLE, utf8(argv[2]));
    return static_cast<int>(std::wcstoul(argv[3], nullptr, 10));
  }
  if (mode == L"sleep-then-touch" && argc == 4) {
    Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    HANDLE file = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(file);
    return 0;
  }
  return 100;
}
