# SPDX-License-Identifier: GPL-3.0-or-later
# Small helpers shared by the subsystem folders.

# The folder of code that differs by system, beside the portable code.
if(WIN32)
  set(QELMOR_PLATFORM_DIR win32)
else()
  set(QELMOR_PLATFORM_DIR posix)
endif()

# qelmor_core_library(NAME [DEPS lib...]): the static library qelmor_NAME from
# every .cpp of the calling folder and of its posix/ or win32/ folder (the
# target system's), made part of qelmor_core. Adding a file to a subsystem
# needs no CMake edit.
function(qelmor_core_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${QELMOR_PLATFORM_DIR}/*.cpp)
  add_library(qelmor_${name} STATIC ${_srcs})
  target_include_directories(qelmor_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qelmor_${name} PUBLIC ${ARG_DEPS})
  target_link_libraries(qelmor_core INTERFACE qelmor_${name})
endfunction()

# qelmor_add_gtest(NAME source... [LIBS lib...] [LABELS label...])
# One GoogleTest executable registered with CTest, test by test. LIBS defaults
# to the whole core.
function(qelmor_add_gtest name)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  if(NOT ARG_LIBS)
    set(ARG_LIBS qelmor_core)
  endif()
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# qelmor_add_qtest(TARGET TEST source... LIBS lib... TIMEOUT seconds LABELS label...)
# One Qt Test executable on the offscreen platform, registered with CTest as
# TEST, with the widget tests' shared headers (tests/gui_support) in reach.
function(qelmor_add_qtest target test)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/gui_support)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} Qt6::Test)
  add_test(NAME ${test} COMMAND ${target})
  qelmor_wine_qt_environment(_wine)
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${_wine}"
                       TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
endfunction()

# qelmor_wine_qt_environment(OUT): in the MinGW cross build, what a Qt
# program needs under Wine (tests/windows/wine-run): Qt's variables as
# WINEQT_*, since Wine passes no QT_* on, and the folders of the Qt and
# MinGW runtime DLLs. Empty elsewhere.
function(qelmor_wine_qt_environment out)
  set(${out} "" PARENT_SCOPE)
  if(NOT (WIN32 AND CMAKE_CROSSCOMPILING AND TARGET Qt6::Core))
    return()
  endif()
  get_target_property(_core Qt6::Core IMPORTED_LOCATION_RELEASE)
  get_filename_component(_qt_bin ${_core} DIRECTORY)
  set(_dirs ${_qt_bin})
  foreach(_dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_dll}
                    OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(_dir ${_path} DIRECTORY)
    get_filename_component(_dir ${_dir} REALPATH)
    list(APPEND _dirs ${_dir})
  endforeach()
  list(JOIN _dirs ":" _path)
  # The offscreen platform reads fonts from one folder: WenQuanYi Micro Hei
  # has Latin and Chinese, so every edit shows its text.
  set(${out} "WINEQT_QPA_PLATFORM=offscreen;WINEQT_LOGGING_TO_CONSOLE=1;QELMOR_WINE_PATH=${_path}"
      "WINEQT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/wqy" PARENT_SCOPE)
endfunction()

# Adds each listed folder that has a CMakeLists.txt.
macro(qelmor_subdirectories)
  foreach(_dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/CMakeLists.txt)
      add_subdirectory(${_dir})
    endif()
  endforeach()
endmacro()

# Adds every subfolder of PARENT that has a CMakeLists.txt (tests/, bench/, fuzz/),
# so a new test folder needs no edit here.
macro(qelmor_subdirectories_of parent)
  file(GLOB _subs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${parent}/*)
  list(SORT _subs)
  foreach(_sub ${_subs})
    if(IS_DIRECTORY ${_sub} AND EXISTS ${_sub}/CMakeLists.txt)
      add_subdirectory(${_sub})
    endif()
  endforeach()
endmacro()

# qelmor_add_fuzzer(NAME source... [LIBS lib...])
# The fuzz target fuzz_NAME from sources that define LLVMFuzzerTestOneInput,
# living in fuzz/NAME/ with its seed corpus in corpus/ and the inputs of fixed
# findings in regressions/. With QELMOR_FUZZ it is a libFuzzer binary (clang);
# otherwise it is built with a small replay driver. Either way, with testing on,
# CTest runs it once over every corpus and regression input, so a fixed finding
# stays fixed in the normal and the sanitizer builds.
function(qelmor_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  set(target fuzz_${name})
  if(QELMOR_FUZZ)
    add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  elseif(BUILD_TESTING)
    add_executable(${target} ${ARG_UNPARSED_ARGUMENTS} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  else()
    return()
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  if(BUILD_TESTING)
    set(inputs)
    foreach(dir corpus regressions)
      if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
        list(APPEND inputs ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
      endif()
    endforeach()
    if(QELMOR_FUZZ)
      add_test(NAME ${target}_replay COMMAND ${target} -runs=0 ${inputs})
    else()
      add_test(NAME ${target}_replay COMMAND ${target} ${inputs})
    endif()
    set_tests_properties(${target}_replay PROPERTIES LABELS fuzz TIMEOUT 120)
  endif()
endfunction()
