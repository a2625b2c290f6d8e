# SPDX-License-Identifier: GPL-3.0-or-later
# CLI11 (header-only) for a MinGW build (cross, or native with Qt's MinGW kit).
include(${CMAKE_CURRENT_LIST_DIR}/HostHeaders.cmake)
qelmor_host_header_target(CLI11::CLI11 CLI)
set(CLI11_FOUND TRUE)
