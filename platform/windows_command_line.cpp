#include "platform/windows_command_line.h"

namespace vemra::platform {
namespace {

constexpr std::string_view kBlanks = " \t\n\v";
// What cmd.exe reads on its own line outside double quotes: commands joined or redirected,
// blocks, escapes and separators between a command's words.
constexpr std::string_view kCmdOperators = "&|<>^(),;=";

// The argument quoted whatever it holds, as the C runtime reads it back.
void append_always_quoted(std::string& line, std::string_view argument) {
  line.push_back('"');
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes mean themselves unless a quote follows them.
    line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    line.push_back(c);
  }
  line.append(backslashes * 2, '\\');  // before the closing quote
  line.push_back('"');
}

bool names_cmd(std::string_view program) {
  std::string name(program.substr(program.find_last_of("\\/") + 1));
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name == "cmd" || name == "cmd.exe";
}

// The argument for a line cmd.exe reads: the %s outside quoted pieces, so the text between two
// of them always begins with a quote and names no variable.
void append_for_cmd(std::string& line, std::string_view argument) {
  const bool plain = !argument.empty() && argument.find_first_of(kBlanks) == std::string_view::npos &&
                     argument.find_first_of(kCmdOperators) == std::string_view::npos &&
                     argument.find_first_of("\"%") == std::string_view::npos;
  if (plain) {
    line += argument;
    return;
  }
  for (std::size_t start = 0;;) {
    const std::size_t percent = argument.find('%', start);
    append_always_quoted(line, argument.substr(start, percent - start));
    if (percent == std::string_view::npos) return;
    line.push_back('%');
    start = percent + 1;
  }
}

// cmd.exe toggles its quoting at every quote, escaped for the runtime or not: an argument's own
// quote leaves text outside, where its operators are escaped.
std::string escape_outside_cmd_quotes(const std::string& line) {
  std::string escaped;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (!quoted && kCmdOperators.find(c) != std::string_view::npos) escaped.push_back('^');
    escaped.push_back(c);
  }
  return escaped;
}

}  // namespace

std::string quote_windows_argument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(kBlanks) == std::string_view::npos &&
      argument.find('"') == std::string_view::npos) {
    return std::string(argument);
  }
  std::string quoted;
  append_always_quoted(quoted, argument);
  return quoted;
}

std::string windows_command_line(const std::vector<std::string>& argv) {
  if (argv.empty()) return {};
  // The program's own name is CreateProcessW's to read, not cmd's.
  std::string line = quote_windows_argument(argv[0]);
  const bool for_cmd = names_cmd(argv[0]);
  std::string arguments;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    arguments.push_back(' ');
    if (for_cmd) {
      append_for_cmd(arguments, argv[i]);
    } else {
      arguments += quote_windows_argument(argv[i]);
    }
  }
  return line + (for_cmd ? escape_outside_cmd_quotes(arguments) : arguments);
}

}  // namespace vemra::platform
