# Per-platform code lives in files of its own: <name>_posix.cpp or <name>_win32.cpp, the one
# of the platform being built.
function(vemra_platform_sources out)
  if(WIN32)
    list(FILTER ${out} EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER ${out} EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${out} ${${out}} PARENT_SCOPE)
endfunction()

# One library target per subsystem folder of src/: its *.cpp files, named vemra_<folder>.
# The shell core links every one of them.
function(vemra_subsystem_library name)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  vemra_platform_sources(_sources)
  add_library(vemra_${name} STATIC ${_sources})
  target_include_directories(vemra_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(vemra_${name}
    PUBLIC vemra_commands vemra_platform vemra_build_config nlohmann_json::nlohmann_json
    PRIVATE vemra_warnings)
  set_property(GLOBAL APPEND PROPERTY VEMRA_SUBSYSTEM_LIBRARIES vemra_${name})
endfunction()
