# What `cmake --install` puts in its prefix.
#
# POSIX systems, the GNU layout (GNUInstallDirs), in four components that
# the Debian packages follow (cmake/paquets.cmake):
#   bibliotheque   lib/libkorvane.so.1.4.0 and its SONAME link libkorvane.so.1;
#   developpement  lib/libkorvane.so, include/genere_rapss.h and
#                  include/korvane_version.h, lib/cmake/korvane/
#                  (korvane-config.cmake, korvane-config-version.cmake and
#                  korvanetargets.cmake: find_package(korvane) gives
#                  korvane::korvane), lib/pkgconfig/korvane.pc and the example
#                  host in share/doc/korvane/exemples/hote/;
#   commandes      bin/genere_rapss and bin/korvane-tables (statically linked
#                  with the library's code), their man pages
#                  share/man/man1/*.1.gz and the docs in share/doc/korvane/
#                  (the schema of the JSON summary among them);
#   licence        share/doc/korvane/LICENSE.
# Windows, the layout of the archive, flat: component "convention" holds what
#   depends on the calling convention (korvane.dll, its .def, the import
#   library korvane.lib, genere_rapss.exe), component "commun" the rest (the
#   headers, korvane-tables.exe, the licence, LISEZMOI.txt, the guide to the
#   outputs and the schema of the JSON summary, and the example
#   installation exemple\ with its lance.bat and the example host). The
#   archive (cmake/paquets.cmake) puts each convention's files in a folder of
#   its own.
option(KORVANE_INSTALL "Add the install rules" ${PROJECT_IS_TOP_LEVEL})
if(NOT KORVANE_INSTALL)
  return()
endif()

if(WIN32)
  install(TARGETS korvane genere_rapss RUNTIME DESTINATION . COMPONENT convention)
  install(FILES ${KORVANE_DEF} DESTINATION . RENAME korvane.def COMPONENT convention)
  install(FILES ${KORVANE_BIBLIOTHEQUE_IMPORT} DESTINATION . COMPONENT convention)
  install(TARGETS korvane-tables RUNTIME DESTINATION . COMPONENT commun)
  install(FILES include/genere_rapss.h ${PROJECT_BINARY_DIR}/include/korvane_version.h
    docs/windows/LISEZMOI.txt docs/guide-des-sorties.md docs/resume.schema.json DESTINATION .
    COMPONENT commun)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT commun)
  # The example installation, run from the archive's root by exemple\lance.bat.
  install(FILES exemple/lance.bat exemple/korvane.ini exemple/entree.rpss DESTINATION exemple
    COMPONENT commun)
  install(DIRECTORY exemple/tables/ DESTINATION exemple/tables COMPONENT commun
    FILES_MATCHING PATTERN "*.txt")
  install(FILES exemple/hote/hote.c DESTINATION exemple/hote COMPONENT commun)
  return()
endif()

include(CMakePackageConfigHelpers)
set(KORVANE_DOSSIER_CMAKE ${CMAKE_INSTALL_LIBDIR}/cmake/korvane)

# bibliotheque: the shared library. The link libkorvane.so that the linker
# follows belongs to the development files.
install(TARGETS korvane EXPORT korvanetargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT bibliotheque
    NAMELINK_COMPONENT developpement
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT developpement
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT bibliotheque)

# developpement: the headers, the CMake package, korvane.pc and the example
# host.
install(FILES include/genere_rapss.h ${PROJECT_BINARY_DIR}/include/korvane_version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT developpement)
install(EXPORT korvanetargets NAMESPACE korvane:: FILE korvanetargets.cmake
  DESTINATION ${KORVANE_DOSSIER_CMAKE} COMPONENT developpement)
configure_package_config_file(cmake/korvane-config.cmake.in ${PROJECT_BINARY_DIR}/korvane-config.cmake
  INSTALL_DESTINATION ${KORVANE_DOSSIER_CMAKE})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/korvane-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/korvane-config.cmake ${PROJECT_BINARY_DIR}/korvane-config-version.cmake
  DESTINATION ${KORVANE_DOSSIER_CMAKE} COMPONENT developpement)

# korvane.pc finds its prefix from its own place, so that the same file works
# in any prefix (a scratch one, /usr/local, the package's /usr).
file(RELATIVE_PATH KORVANE_PC_PREFIXE ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
file(RELATIVE_PATH KORVANE_PC_LIBDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH KORVANE_PC_INCLUDEDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
string(REGEX REPLACE "/$" "" KORVANE_PC_PREFIXE "${KORVANE_PC_PREFIXE}")
configure_file(cmake/korvane.pc.in ${PROJECT_BINARY_DIR}/korvane.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/korvane.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT developpement)
install(FILES exemple/hote/hote.c exemple/hote/CMakeLists.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/exemples/hote COMPONENT developpement)

# commandes: the two commands, their man pages (French) and the docs that
# the pages point to. The commands run the batch from the library's internal
# static targets: they need no libkorvane.
install(TARGETS genere_rapss korvane-tables RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  COMPONENT commandes)
# The pages name the installed docs, whose place is known only when the
# install runs (cmake/pages_de_manuel.cmake); gzip compresses them.
find_program(KORVANE_GZIP gzip)
mark_as_advanced(KORVANE_GZIP)
install(CODE "
  set(KORVANE_PAGES genere_rapss korvane-tables)
  set(KORVANE_MAN_SOURCES \"${PROJECT_SOURCE_DIR}/docs/man\")
  set(KORVANE_MAN_BINAIRE \"${PROJECT_BINARY_DIR}/man\")
  set(KORVANE_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
  set(KORVANE_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
  set(KORVANE_VERSION \"${PROJECT_VERSION}\")
  set(KORVANE_GZIP \"${KORVANE_GZIP}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/pages_de_manuel.cmake\")" COMPONENT commandes)
configure_file(cmake/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
install(FILES README.md CHANGELOG.md ${PROJECT_BINARY_DIR}/copyright docs/tables.md
  docs/performance.md docs/guide-des-sorties.md docs/analyse.md docs/resume.schema.json
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT commandes)
# The licence's full text, beside the copyright file; the Debian packages
# leave it out (cmake/paquets.cmake): their copyright file points to the
# system's copy.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
