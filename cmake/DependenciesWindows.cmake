# The Windows build: Debian has no MinGW-w64 build of GTK, WebKitGTK, libsecret, curl, ICU or
# GLib, so the Win32 API stands in for them. The header-only libraries come from the Debian
# packages the Linux build uses, through a folder that holds nothing but them: adding all of
# /usr/include would put glibc's headers behind MinGW-w64's.
set(_host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${_host_headers})
foreach(_dir boost nlohmann)
  if(NOT EXISTS /usr/include/${_dir})
    message(FATAL_ERROR "/usr/include/${_dir} is missing: run tools/install-deps.sh")
  endif()
  file(CREATE_LINK /usr/include/${_dir} ${_host_headers}/${_dir} SYMBOLIC)
endforeach()

add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${_host_headers})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# Boost.URL's sources, compiled once from its headers.
set(_boost_url_src ${CMAKE_BINARY_DIR}/generated/boost_url_src.cpp)
file(WRITE ${_boost_url_src}.in "#include <boost/url/src.hpp>\n")
configure_file(${_boost_url_src}.in ${_boost_url_src} COPYONLY)
add_library(vemra_boost_url STATIC ${_boost_url_src})
target_include_directories(vemra_boost_url SYSTEM PUBLIC ${_host_headers})
target_compile_definitions(vemra_boost_url PUBLIC BOOST_URL_NO_LIB BOOST_ALL_NO_LIB)
add_library(Boost::url ALIAS vemra_boost_url)

if(VEMRA_BUILD_TESTS)
  # GoogleTest from Debian's source package, built with this compiler.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
  include(GoogleTest)
  # Test lists are read when the tests run, under Wine, not when they are linked.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
