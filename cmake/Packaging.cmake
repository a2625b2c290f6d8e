# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by CPack from the install rules
# (scripts/package configures with CMAKE_INSTALL_PREFIX=/usr). The Windows
# zip and installer come from the cross build, in scripts/package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qelmor)
set(CPACK_PACKAGE_VENDOR qelmor)
set(CPACK_PACKAGE_CONTACT "qelmor developers <qelmor@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "serial port test console for character-protocol and Modbus RTU devices")
set(CPACK_PACKAGE_DESCRIPTION
    "A character console for the ASCII command protocol of I/O modules, a Modbus RTU console with "
    "replies decoded into nine formats, repeat-on-timer sending, port scanning, an address search "
    "and command libraries (.cfl) shown as a tree; with the qelmor-cli command-line tool.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A plugin, so shlibdeps cannot see it: the X11/Wayland platform. (The SVG
# icon engine comes with libqt6svg6, which the program links.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
include(CPack)
