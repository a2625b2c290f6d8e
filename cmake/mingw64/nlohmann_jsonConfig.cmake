# SPDX-License-Identifier: GPL-3.0-or-later
# nlohmann-json (header-only) for a MinGW build (cross, or native with Qt's MinGW kit).
include(${CMAKE_CURRENT_LIST_DIR}/HostHeaders.cmake)
qelmor_host_header_target(nlohmann_json::nlohmann_json nlohmann)
set(nlohmann_json_FOUND TRUE)
