# One library target per subsystem folder of src/: its *.cpp files, named vemra_<folder>.
# The shell core links every one of them.
function(vemra_subsystem_library name)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  vemra_platform_sources(_sources ${_sources})
  add_library(vemra_${name} STATIC ${_sources})
  target_include_directories(vemra_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(vemra_${name}
    PUBLIC vemra_commands vemra_platform vemra_build_config nlohmann_json::nlohmann_json
    PRIVATE vemra_warnings)
  set_property(GLOBAL APPEND PROPERTY VEMRA_SUBSYSTEM_LIBRARIES vemra_${name})
endfunction()
