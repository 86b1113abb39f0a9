# What `cmake --install` puts in its prefix.
#
# POSIX systems, the GNU layout (GNUInstallDirs):
#   lib/libkorvane.so.1.4.0 (SONAME libkorvane.so.1), include/genere_rapss.h and
#   include/korvane_version.h,
#   bin/genere_rapss (RUNPATH $ORIGIN/../lib) and bin/korvane-tables,
#   lib/cmake/korvane/ (korvane-config.cmake, korvane-config-version.cmake and
#   korvanetargets.cmake: find_package(korvane) gives korvane::korvane; the
#   config file's name is one of the two that find_package looks for),
#   lib/pkgconfig/korvane.pc, share/man/man1/ and share/doc/korvane/.
# Windows, the layout of the archive, flat: component "convention" holds what
#   depends on the calling convention (korvane.dll, its .def, the import
#   library korvane.lib, genere_rapss.exe), component "commun" the rest (the
#   header, korvane-tables.exe, the licence and LISEZMOI.txt). The archive
#   (cmake/paquets.cmake) puts each convention's files in a folder of its own.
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
    docs/windows/LISEZMOI.txt docs/guide-des-sorties.md DESTINATION . COMPONENT commun)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT commun)
  return()
endif()

include(CMakePackageConfigHelpers)
set(KORVANE_DOSSIER_CMAKE ${CMAKE_INSTALL_LIBDIR}/cmake/korvane)

install(TARGETS korvane EXPORT korvanetargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES include/genere_rapss.h ${PROJECT_BINARY_DIR}/include/korvane_version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS genere_rapss korvane-tables RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(EXPORT korvanetargets NAMESPACE korvane:: FILE korvanetargets.cmake
  DESTINATION ${KORVANE_DOSSIER_CMAKE})
configure_package_config_file(cmake/korvane-config.cmake.in ${PROJECT_BINARY_DIR}/korvane-config.cmake
  INSTALL_DESTINATION ${KORVANE_DOSSIER_CMAKE})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/korvane-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/korvane-config.cmake ${PROJECT_BINARY_DIR}/korvane-config-version.cmake
  DESTINATION ${KORVANE_DOSSIER_CMAKE})

# korvane.pc finds its prefix from its own place, so that the same file works
# in any prefix (a scratch one, /usr/local, the package's /usr).
file(RELATIVE_PATH KORVANE_PC_PREFIXE ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
file(RELATIVE_PATH KORVANE_PC_LIBDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH KORVANE_PC_INCLUDEDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
string(REGEX REPLACE "/$" "" KORVANE_PC_PREFIXE "${KORVANE_PC_PREFIXE}")
configure_file(cmake/korvane.pc.in ${PROJECT_BINARY_DIR}/korvane.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/korvane.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The man pages (French) carry the project's version.
foreach(page genere_rapss korvane-tables)
  configure_file(docs/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
configure_file(cmake/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
install(FILES README.md CHANGELOG.md LICENSE ${PROJECT_BINARY_DIR}/copyright docs/tables.md
  docs/performance.md docs/guide-des-sorties.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
