# SPDX-License-Identifier: GPL-3.0-or-later
# Windows resources for a program: the qelmor icon in every size (an .ico
# made from packaging/icons by icotool), version information from
# project(VERSION) and the manifest.
#   qelmor_windows_resources(TARGET DESCRIPTION)
set(_qelmor_icon_sizes 16 24 32 48 64 128 256)

function(qelmor_windows_resources target description)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(QELMOR_ICO ${PROJECT_BINARY_DIR}/packaging/qelmor.ico)
  set(QELMOR_MANIFEST ${_dir}/${target}.manifest)
  set(QELMOR_DESCRIPTION "${description}")
  set(QELMOR_FILE_NAME ${target})
  set(QELMOR_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  set(QELMOR_VERSION_COMMAS
      ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/qelmor.manifest ${QELMOR_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/qelmor.rc.in ${_dir}/${target}.rc @ONLY)
  qelmor_windows_icon()
  add_dependencies(${target} qelmor_windows_icon)
  target_sources(${target} PRIVATE ${_dir}/${target}.rc)
  set_source_files_properties(${_dir}/${target}.rc PROPERTIES OBJECT_DEPENDS
                              "${QELMOR_ICO};${QELMOR_MANIFEST}")
endfunction()

# The .ico, once per build (the installer takes it too): the small sizes as
# bitmaps, which every Windows reads, 256 as PNG.
function(qelmor_windows_icon)
  set(_ico ${PROJECT_BINARY_DIR}/packaging/qelmor.ico)
  if(TARGET qelmor_windows_icon)
    return()
  endif()
  find_program(QELMOR_ICOTOOL icotool REQUIRED)
  set(_small)
  foreach(_size IN LISTS _qelmor_icon_sizes)
    set(_png ${PROJECT_SOURCE_DIR}/packaging/icons/${_size}x${_size}/qelmor.png)
    if(_size EQUAL 256)
      set(_large ${_png})
    else()
      list(APPEND _small ${_png})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${_ico}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND ${QELMOR_ICOTOOL} -c -o ${_ico} ${_small} --raw=${_large}
    DEPENDS ${_small} ${_large} VERBATIM)
  add_custom_target(qelmor_windows_icon DEPENDS ${_ico})
endfunction()
