# Run by CPack on the staged files: the package's Depends, from the libraries that the program,
# the module and the extension link against.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(GLOB_RECURSE _elf_files LIST_DIRECTORIES false RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
     "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*" "${CPACK_TEMPORARY_DIRECTORY}/usr/lib/*.so")
find_program(_dpkg_shlibdeps dpkg-shlibdeps REQUIRED)
# dpkg-shlibdeps wants to run in a source tree (a blank control file makes one), with the
# files in their package's folder (DEBIAN marks it).
file(WRITE "${CPACK_TEMPORARY_DIRECTORY}/debian/control" "")
file(MAKE_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}/DEBIAN")
list(TRANSFORM _elf_files PREPEND ./)
execute_process(COMMAND "${_dpkg_shlibdeps}" -O ${_elf_files}
  WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}"
  OUTPUT_VARIABLE _substvars
  OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${CPACK_TEMPORARY_DIRECTORY}/debian" "${CPACK_TEMPORARY_DIRECTORY}/DEBIAN")
string(REGEX REPLACE "^shlibs:Depends=" "" CPACK_DEBIAN_PACKAGE_DEPENDS "${_substvars}")
