# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by CPack from the install rules
# (scripts/package configures with CMAKE_INSTALL_PREFIX=/usr and the
# dpkg-buildflags hardening flags). The Windows zip and installer come from
# the cross build, in scripts/package.
if(WIN32)
  return()
endif()

# What Debian asks of a package besides the programs: compressed man pages
# (qelmor-cli's and qelmor-sim's written from their --help by help2man),
# a machine-readable copyright file and the changelog. gzip -n keeps the
# build time out, so two builds give the same bytes.
set(_pkg_dir ${PROJECT_BINARY_DIR}/packaging)
set(_man_pages ${_pkg_dir}/qelmor.1.gz)
configure_file(${PROJECT_SOURCE_DIR}/packaging/qelmor.1.in ${_pkg_dir}/qelmor.1 @ONLY)
add_custom_command(OUTPUT ${_pkg_dir}/qelmor.1.gz
  COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${_pkg_dir}/qelmor.1 ${_pkg_dir}/qelmor.1.gz
  DEPENDS ${_pkg_dir}/qelmor.1 VERBATIM)
find_program(QELMOR_HELP2MAN help2man)
if(QELMOR_HELP2MAN)
  foreach(_program qelmor-cli qelmor-sim)
    add_custom_command(OUTPUT ${_pkg_dir}/${_program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_pkg_dir}
      COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/help-man-page ${QELMOR_HELP2MAN}
              $<TARGET_FILE:${_program}> ${_pkg_dir}/${_program}.1.gz
      DEPENDS ${_program} ${PROJECT_SOURCE_DIR}/packaging/help-man-page VERBATIM)
    list(APPEND _man_pages ${_pkg_dir}/${_program}.1.gz)
  endforeach()
else()
  message(STATUS "help2man not found: no man pages for qelmor-cli and qelmor-sim")
endif()
add_custom_command(OUTPUT ${_pkg_dir}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_pkg_dir}
  COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
          ${_pkg_dir}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog VERBATIM)
add_custom_target(qelmor_package_docs ALL DEPENDS ${_man_pages} ${_pkg_dir}/changelog.gz)
install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${_pkg_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The changelog's latest entry names the version being built.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog _latest LIMIT_COUNT 1)
if(NOT _latest MATCHES "^qelmor \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog: the latest entry is not ${PROJECT_VERSION}: "
                      "${_latest}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qelmor)
set(CPACK_PACKAGE_VENDOR qelmor)
set(CPACK_PACKAGE_CONTACT "qelmor developers <qelmor@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "serial port test console for character-protocol and Modbus RTU devices")
# One string: lines under 80 characters, as the control file shows them.
set(CPACK_PACKAGE_DESCRIPTION "\
A desktop console for devices on a serial line: a character console for the
ASCII command protocol of I/O modules, and a Modbus RTU console with replies
decoded into nine formats. Either repeats its command on a timer and keeps a
time-stamped record. It lists the ports, searches the line for a device's
address and shows command libraries (.cfl) as a tree.
.
The package also holds qelmor-cli, the same exchanges for scripts, and
qelmor-sim, a simulated device on a pseudo-terminal.")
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
