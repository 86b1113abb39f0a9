# Packages (CPack), made from the install rules of cmake/installation.cmake:
#
#   Linux   cpack --config build/CPackConfig.cmake      korvane_1.4.0_amd64.deb
#           the library, the header, the CMake and pkg-config files, both
#           commands, their man pages and the docs, installed under /usr;
#           its dependencies come from dpkg-shlibdeps.
#   Windows cpack --config build-windows/CPackConfig.cmake   korvane-1.4.0-win32.zip
#           made from two build trees: this one (cdecl) and the stdcall one,
#           KORVANE_ARCHIVE_STDCALL (default: this tree's path with
#           "-stdcall"), built beforehand. Each convention's DLL, .def,
#           korvane.lib and genere_rapss.exe go in cdecl/ or stdcall/; the
#           header, korvane-tables.exe, LISEZMOI.txt and the licence at the top.
if(NOT KORVANE_INSTALL)
  return()
endif()

set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR "${KORVANE_AUTEURS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Korvane: groups RPSS records and writes the RAPSS file")
set(CPACK_PACKAGE_DESCRIPTION
    "Korvane groups a file of RPSS records (French home hospitalisation stays) from binary reference tables and writes the anonymised RAPSS file, the error files, the stay-number correspondence file, the grouping-differences file and a French execution report. ${KORVANE_COPYRIGHT}, Apache License 2.0.")
set(CPACK_PACKAGE_CONTACT "${KORVANE_AUTEURS}" CACHE STRING "Maintainer of the packages")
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
    set(CPACK_INSTALL_CMAKE_PROJECTS
      "${PROJECT_BINARY_DIR};korvane;convention;/cdecl"
      "${KORVANE_ARCHIVE_STDCALL};korvane;convention;/stdcall"
      "${PROJECT_BINARY_DIR};korvane;commun;/")
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
endif()

include(CPack)
