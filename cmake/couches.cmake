# The include directories of the library's layers. A layer's headers are
# included as "<layer>/<header>.h"; each layer exposes a directory of its own
# (build tree: couches/<layer>/, holding only a link <layer> to src/<layer>),
# PUBLIC to the layers and tests that link it, so that a source sees its own
# layer and the layers it links, the ones below it:
#   plateforme < rpss < groupage < rapss < lot
# An include of a layer above (rpss including "groupage/tables.h") does not
# compile.
function(korvane_couche cible)
  get_filename_component(couche ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(dossier ${PROJECT_BINARY_DIR}/couches/${couche})
  file(MAKE_DIRECTORY ${dossier})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${dossier}/${couche} SYMBOLIC)
  target_include_directories(${cible} PUBLIC $<BUILD_INTERFACE:${dossier}>)
endfunction()
