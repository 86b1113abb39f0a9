# Packages (CPack), made from the install rules of cmake/installation.cmake:
#
#   Linux   cpack --config build/CPackConfig.cmake, three Debian packages
#           under /usr, one per install component:
#             libkorvane1_1.4.0_amd64.deb     component bibliotheque
#             libkorvane-dev_1.4.0_amd64.deb  component developpement
#             korvane_1.4.0_amd64.deb         component commandes
#           each with its copyright file and Debian changelog, the library's
#           shlibs and ldconfig trigger, and the lintian overrides of
#           cmake/debian/; dependencies from dpkg-shlibdeps (the commands
#           hold the library's code: korvane does not depend on libkorvane1),
#           libkorvane-dev on libkorvane1 of the same version.
#   Windows cpack --config build-windows/CPackConfig.cmake   korvane-1.4.0-win32.zip
#           made from two build trees: this one (cdecl) and the stdcall one,
#           KORVANE_ARCHIVE_STDCALL (default: this tree's path with
#           "-stdcall"), configured beforehand (cpack stops with one line
#           naming the preset to build when it is not). Each convention's
#           DLL, .def, korvane.lib and genere_rapss.exe go in cdecl/ or
#           stdcall/; the headers, korvane-tables.exe, LISEZMOI.txt, the
#           guide to the outputs, the schema of the JSON summary, the
#           licence and exemple/ at the top.
if(NOT KORVANE_INSTALL)
  return()
endif()

set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR "${KORVANE_AUTEURS}")
# The Maintainer of the Debian packages and the signer of their changelog:
# whoever builds packages to distribute sets their own name and address.
set(CPACK_PACKAGE_CONTACT "${KORVANE_AUTEURS} <korvane@example.invalid>" CACHE STRING
    "Maintainer of the packages: NAME <ADDRESS>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(KORVANE_STDCALL)
    # A tree of its own gives an archive of its own convention only.
    set(CPACK_PACKAGE_FILE_NAME korvane-${PROJECT_VERSION}-win32-stdcall)
    set(CPACK_INSTALL_CMAKE_PROJECTS
      "${PROJECT_BINARY_DIR};korvane;convention;/stdcall"
      "${PROJECT_BINARY_DIR};korvane;commun;/")
  else()
    set(KORVANE_ARCHIVE_STDCALL ${PROJECT_BINARY_DIR}-stdcall CACHE PATH
        "Build tree of the stdcall DLL (KORVANE_STDCALL=ON) whose files the archive holds in stdcall/")
    set(CPACK_PACKAGE_FILE_NAME korvane-${PROJECT_VERSION}-win32)
    set(CPACK_KORVANE_ARCHIVE_STDCALL ${KORVANE_ARCHIVE_STDCALL})
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/archive_windows.cmake)
    set(CPACK_INSTALL_CMAKE_PROJECTS
      "${PROJECT_BINARY_DIR};korvane;convention;/cdecl"
      "${KORVANE_ARCHIVE_STDCALL};korvane;convention;/stdcall"
      "${PROJECT_BINARY_DIR};korvane;commun;/")
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  # The licence's text is left out: the copyright files point to the
  # system's copy.
  set(CPACK_COMPONENTS_ALL bibliotheque developpement commandes)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  # Each package's description begins with its own summary line: none in
  # common is put before it.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
  # Versions before this one shipped everything in the one package korvane:
  # the library's packages take its files over.
  set(KORVANE_AVANT_PAQUETS "korvane (<< ${PROJECT_VERSION})")

  set(CPACK_DEBIAN_BIBLIOTHEQUE_PACKAGE_NAME libkorvane1)
  set(CPACK_DEBIAN_BIBLIOTHEQUE_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_BIBLIOTHEQUE_PACKAGE_BREAKS "${KORVANE_AVANT_PAQUETS}")
  set(CPACK_DEBIAN_BIBLIOTHEQUE_PACKAGE_REPLACES "${KORVANE_AVANT_PAQUETS}")
  set(CPACK_DEBIAN_BIBLIOTHEQUE_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
  set(CPACK_DEBIAN_BIBLIOTHEQUE_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_BIBLIOTHEQUE_DESCRIPTION
"RPSS grouping and RAPSS writing - shared library
Korvane groups a file of RPSS records (the stay records of French home
hospitalisation) from binary reference tables and writes the anonymised
RAPSS file, the error files, the stay-number correspondence file, the
grouping-differences file and a French execution report.
This package holds the shared library libkorvane.so.1, whose one function
genere_rapss runs a batch inside the calling program.")

  set(CPACK_DEBIAN_DEVELOPPEMENT_PACKAGE_NAME libkorvane-dev)
  set(CPACK_DEBIAN_DEVELOPPEMENT_PACKAGE_SECTION libdevel)
  set(CPACK_COMPONENT_DEVELOPPEMENT_DEPENDS bibliotheque)
  set(CPACK_DEBIAN_DEVELOPPEMENT_PACKAGE_BREAKS "${KORVANE_AVANT_PAQUETS}")
  set(CPACK_DEBIAN_DEVELOPPEMENT_PACKAGE_REPLACES "${KORVANE_AVANT_PAQUETS}")
  set(CPACK_DEBIAN_DEVELOPPEMENT_DESCRIPTION
"RPSS grouping and RAPSS writing - development files
Korvane groups a file of RPSS records (the stay records of French home
hospitalisation) and writes the anonymised RAPSS file and its reports.
This package holds what a program needs to call the library: the C header
genere_rapss.h (the named results, the version macros), the link
libkorvane.so, the CMake package korvane::korvane, korvane.pc for
pkg-config, and an example host in C.")

  set(CPACK_DEBIAN_COMMANDES_PACKAGE_NAME korvane)
  set(CPACK_DEBIAN_COMMANDES_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_COMMANDES_DESCRIPTION
"RPSS grouping and RAPSS writing - commands
Korvane groups a file of RPSS records (the stay records of French home
hospitalisation) from binary reference tables and writes the anonymised
RAPSS file, the error files, the stay-number correspondence file, the
grouping-differences file and a French execution report.
This package holds the commands genere_rapss (runs one batch, writes a
detail file and an HTML report, explains how a record was handled) and
korvane-tables (builds, dumps and checks the reference tables), with their
French manual pages and a French guide to every output. The commands hold
the library's code and need no other package of Korvane.")

  # What Debian wants in every package: the copyright file, a changelog
  # (gzip -9n), and the lintian overrides of the warnings that remain, each
  # justified in its file. Only in the packages: `cmake --install` leaves
  # them out (EXCLUDE_FROM_ALL).
  if(KORVANE_GZIP)
    string(TIMESTAMP KORVANE_DATE_PAQUETS "%a, %d %b %Y %H:%M:%S +0000" UTC)
    configure_file(cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
    execute_process(COMMAND ${KORVANE_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/debian/changelog
      OUTPUT_FILE ${PROJECT_BINARY_DIR}/debian/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
  else()
    message(WARNING "gzip not found: the Debian packages would lack their changelog")
  endif()
  set(korvane_composants bibliotheque developpement commandes)
  set(korvane_paquets libkorvane1 libkorvane-dev korvane)
  foreach(composant paquet IN ZIP_LISTS korvane_composants korvane_paquets)
    set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${paquet})
    if(KORVANE_GZIP)
      install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${doc}
        COMPONENT ${composant} EXCLUDE_FROM_ALL)
    endif()
    if(NOT doc STREQUAL CMAKE_INSTALL_DOCDIR)
      install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${doc}
        COMPONENT ${composant} EXCLUDE_FROM_ALL)
    endif()
    if(EXISTS ${PROJECT_SOURCE_DIR}/cmake/debian/${paquet}.lintian-overrides)
      install(FILES cmake/debian/${paquet}.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${paquet}
        COMPONENT ${composant} EXCLUDE_FROM_ALL)
    endif()
  endforeach()
endif()

include(CPack)
