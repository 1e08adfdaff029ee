# Every dependency is a Debian package; nothing is fetched at build time. Each platform's
# libraries are chosen in a file of its own.
find_package(Threads REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(BROTLI_EXECUTABLE brotli REQUIRED)
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/DependenciesWindows.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/DependenciesLinux.cmake)
endif()
