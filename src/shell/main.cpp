#include "src/shell/shell_main.h"

int main(int argc, char** argv) { vemra::shell::shell_main(argc, argv); }
