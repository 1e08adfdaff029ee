// On Windows a program is an ".exe" by its name alone.
#include "src/programs/program_launch.h"

namespace vemra::programs {

bool is_native_program(const std::filesystem::directory_entry&, const std::string&) { return false; }

}  // namespace vemra::programs
