# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 64-bit Windows with Debian's MinGW-w64 toolchain (posix
# threads variant, for std::thread and friends). Used by scripts/build-windows:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
# Programs and tests run under Wine through tests/windows/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
# A Qt for MinGW given as CMAKE_PREFIX_PATH must be a find root too, or the
# search, kept inside the roots, finds no Qt.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: the programs run under Wine (or on a bare Windows) without
# the MinGW DLLs beside them. Not with Qt, whose DLLs use the shared runtime:
# a second, static libstdc++ in the program would not be the one Qt uses.
if(NOT QELMOR_MINGW_SHARED_RUNTIME)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# The packages the build asks for: header-only ones from the host, GoogleTest
# compiled from source with this compiler.
set(GTest_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw64 CACHE PATH "")
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw64 CACHE PATH "")
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw64 CACHE PATH "")

# Test discovery and CTest run the .exe files under Wine in a private prefix
# inside the build tree.
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run;--prefix;${CMAKE_BINARY_DIR}/wineprefix"
    CACHE STRING "")
