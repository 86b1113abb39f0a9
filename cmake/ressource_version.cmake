# korvane_ressource_version(CIBLE DESCRIPTION): on Windows, gives the DLL or
# program CIBLE its version resource (cmake/korvane.rc.in): the file and
# product version from project(VERSION), the product name, the copyright,
# and DESCRIPTION, the French text that Explorer shows in its properties.
# Elsewhere it does nothing.
function(korvane_ressource_version cible description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${cible} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(KORVANE_RC_TYPE VFT_DLL)
    set(extension .dll)
  else()
    set(KORVANE_RC_TYPE VFT_APP)
    set(extension .exe)
  endif()
  set(KORVANE_RC_DESCRIPTION "${description}")
  set(KORVANE_RC_NOM ${cible})
  set(KORVANE_RC_FICHIER ${cible}${extension})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/korvane.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${cible}.rc @ONLY)
  target_sources(${cible} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${cible}.rc)
endfunction()
