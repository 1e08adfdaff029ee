# Processes (platform layer) and the download slots, self-update and add-on install.
add_library(vemra_process STATIC
  ${PROJECT_SOURCE_DIR}/platform/process.cpp
  ${PROJECT_SOURCE_DIR}/platform/os_error.cpp
  ${PROJECT_SOURCE_DIR}/platform/windows_start.cpp)
target_include_directories(vemra_process PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vemra_process PUBLIC Threads::Threads PRIVATE vemra_warnings)

add_library(vemra_downloads STATIC
  ${PROJECT_SOURCE_DIR}/src/download_slots.cpp
  ${PROJECT_SOURCE_DIR}/src/update_install.cpp
  ${PROJECT_SOURCE_DIR}/src/sibrel_install.cpp
  ${PROJECT_SOURCE_DIR}/src/installer_launch.cpp)
target_include_directories(vemra_downloads PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vemra_downloads
  PUBLIC vemra_process nlohmann_json::nlohmann_json
  PRIVATE vemra_warnings)

if(VEMRA_BUILD_TESTS OR VEMRA_BUILD_BENCHMARKS)
  # OpenSSL's base64 is the reference encoder of the decoder's tests and the yardstick of
  # its benchmark.
  pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET GLOBAL libcrypto)
endif()
