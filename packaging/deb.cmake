# The Debian package, made by `cpack -G DEB` in a build configured the way
# `make deb` configures it: prefix /usr, the program in games, the data in
# share/games/fudbal, an optimised build with the distribution's flags.
# Everything the install rules put down goes in; the tests and benchmarks
# have no install rules, so nothing of theirs does.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fudbal)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Who answers for the package, in the control file and the changelog.
set(FUDBAL_MAINTAINER "fudbal developers <fudbal@example.org>" CACHE STRING "The package's maintainer")
set(CPACK_PACKAGE_CONTACT ${FUDBAL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "football match for one or two people, as on the DOS PC")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "A football match seen from the side of the pitch, for one or two people:\n"
  "team 1 is played by a person, team 2 by a second person or by the\n"
  "computer at one of three strengths. It was written for DOS PCs with CGA,\n"
  "EGA, VGA or Hercules graphics, the PC speaker, the keyboard and analogue\n"
  "joysticks, and plays exactly as it did there, in a window that keeps the\n"
  "picture at 4:3, with its sound and with game controllers as joysticks.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# What only the package carries, added to its files once they are staged:
# the copyright file, the changelog and the manual page compressed as
# Debian keeps them (gzip -9n: no name, no time, the same bytes every build).
find_program(FUDBAL_GZIP gzip REQUIRED)
set(CPACK_FUDBAL_GZIP ${FUDBAL_GZIP})
set(CPACK_FUDBAL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_FUDBAL_MANUALS ${CMAKE_INSTALL_MANDIR}/man6/fudbal.6 ${CMAKE_INSTALL_MANDIR}/man6/fudbal-video.6)
set(CPACK_FUDBAL_COPYRIGHT ${CMAKE_SOURCE_DIR}/packaging/copyright)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
set(CPACK_FUDBAL_CHANGELOG ${CMAKE_BINARY_DIR}/changelog)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/deb_staging.cmake)

include(CPack)
