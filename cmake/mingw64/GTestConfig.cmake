# SPDX-License-Identifier: GPL-3.0-or-later
# GoogleTest and GoogleMock for a MinGW build, compiled from source with the
# build's compiler: Debian's googletest source package by default (libgtest-dev
# holds Linux objects only), or the googletest source tree that
# QELMOR_GOOGLETEST_SOURCE names.
set(QELMOR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT TARGET GTest::gtest)
  if(NOT EXISTS ${QELMOR_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "${QELMOR_GOOGLETEST_SOURCE} is missing (Debian: run scripts/setup)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  # Third-party code: built without the project's warning flags, which
  # -Werror would otherwise turn against it.
  get_directory_property(_qelmor_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory(${QELMOR_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${_qelmor_options}")
endif()
set(GTest_FOUND TRUE)
