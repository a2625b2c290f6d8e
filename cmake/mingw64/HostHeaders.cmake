# Header-only packages for the MinGW build come from the host's /usr/include,
# which cannot itself go on the cross compiler's path (the host C library's
# headers would shadow MinGW's). Each package's folder is linked into a folder
# of its own in the build tree instead.
function(qelmor_host_header_target target folder)
  if(TARGET ${target})
    return()
  endif()
  set(_root ${CMAKE_BINARY_DIR}/host-headers/${folder})
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/setup")
  endif()
  file(MAKE_DIRECTORY ${_root})
  if(NOT EXISTS ${_root}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${_root}/${folder} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_root})
endfunction()
