# GoogleTest and GoogleMock for the MinGW build, compiled from Debian's
# googletest source package with the cross compiler (libgtest-dev holds Linux
# objects only).
if(NOT TARGET GTest::gtest)
  set(_googletest_src /usr/src/googletest)
  if(NOT EXISTS ${_googletest_src}/CMakeLists.txt)
    message(FATAL_ERROR "${_googletest_src} is missing: run scripts/setup")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  # Third-party code: built without the project's warning flags, which
  # -Werror would otherwise turn against it.
  get_directory_property(_qelmor_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory(${_googletest_src} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${_qelmor_options}")
endif()
set(GTest_FOUND TRUE)
