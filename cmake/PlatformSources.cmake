# Code that differs by platform lives in files of its own: name_posix.cpp for Linux and
# name_win32.cpp for Windows (tests: name_posix_test.cpp, name_win32_test.cpp). This keeps, of a
# list of sources, the ones of the platform built.
function(vemra_platform_sources out)
  set(_kept)
  foreach(_file IN LISTS ARGN)
    if(WIN32 AND _file MATCHES "_posix(_test)?\\.cpp$")
      continue()
    elseif(NOT WIN32 AND _file MATCHES "_win32(_test)?\\.cpp$")
      continue()
    endif()
    list(APPEND _kept ${_file})
  endforeach()
  set(${out} ${_kept} PARENT_SCOPE)
endfunction()
