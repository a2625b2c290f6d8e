# SPDX-License-Identifier: GPL-3.0-or-later
# Header-only packages (CLI11, nlohmann-json) for a MinGW build, from the
# folder QELMOR_HEADER_ROOT (default: the Debian host's /usr/include) that
# holds their CLI/ and nlohmann/ folders. The host's /usr/include itself
# cannot go on the cross compiler's path (the host C library's headers would
# shadow MinGW's), so there each package's folder is linked into a folder of
# its own in the build tree.
set(QELMOR_HEADER_ROOT /usr/include CACHE PATH "Folder holding CLI/ and nlohmann/")

function(qelmor_host_header_target target folder)
  if(TARGET ${target})
    return()
  endif()
  if(NOT EXISTS ${QELMOR_HEADER_ROOT}/${folder})
    message(FATAL_ERROR "${QELMOR_HEADER_ROOT}/${folder} is missing (Debian: run scripts/setup)")
  endif()
  set(_root ${QELMOR_HEADER_ROOT})
  if(QELMOR_HEADER_ROOT STREQUAL "/usr/include")
    set(_root ${CMAKE_BINARY_DIR}/host-headers/${folder})
    file(MAKE_DIRECTORY ${_root})
    if(NOT EXISTS ${_root}/${folder})
      file(CREATE_LINK /usr/include/${folder} ${_root}/${folder} SYMBOLIC)
    endif()
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_root})
endfunction()
