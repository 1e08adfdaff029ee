// The program's entry routine.
#pragma once

namespace vemra::shell {

[[noreturn]] void shell_main(int argc, char** argv);

}  // namespace vemra::shell
