# Run by `cmake --install` (and by cpack): writes the man pages with the place
# of the documentation as this installation has it (the prefix is known only
# now: a scratch prefix, /usr/local, the packages' /usr), compresses them as
# man expects (gzip -9n: no name, no time stamp, so that two builds give the
# same bytes) and installs them. Without gzip the pages are installed as
# they are. Set by the install rule before it runs:
#   KORVANE_PAGES       the pages' names (genere_rapss korvane-tables)
#   KORVANE_MAN_SOURCES docs/man of the sources (PAGE.1.in)
#   KORVANE_MAN_BINAIRE where the pages are written in the build tree
#   KORVANE_MANDIR      man pages' directory, relative to the prefix
#   KORVANE_DOCDIR      documentation's directory, relative to the prefix
#   KORVANE_VERSION     the project's version
#   KORVANE_GZIP        gzip, or empty
set(PROJECT_VERSION ${KORVANE_VERSION})
if(IS_ABSOLUTE "${KORVANE_DOCDIR}")
  set(KORVANE_DOC "${KORVANE_DOCDIR}")
else()
  set(KORVANE_DOC "${CMAKE_INSTALL_PREFIX}/${KORVANE_DOCDIR}")
endif()
# A hyphen of roff text is written \- (a minus sign that copy and paste keep).
string(REPLACE "-" "\\-" KORVANE_DOC "${KORVANE_DOC}")
if(IS_ABSOLUTE "${KORVANE_MANDIR}")
  set(destination "${KORVANE_MANDIR}/man1")
else()
  set(destination "${CMAKE_INSTALL_PREFIX}/${KORVANE_MANDIR}/man1")
endif()

foreach(page IN LISTS KORVANE_PAGES)
  set(texte ${KORVANE_MAN_BINAIRE}/${page}.1)
  configure_file(${KORVANE_MAN_SOURCES}/${page}.1.in ${texte} @ONLY)
  if(KORVANE_GZIP)
    execute_process(COMMAND ${KORVANE_GZIP} -9 -n -c ${texte} OUTPUT_FILE ${texte}.gz
                    RESULT_VARIABLE echec)
    if(echec)
      message(FATAL_ERROR "gzip could not compress ${texte}")
    endif()
    set(texte ${texte}.gz)
  endif()
  file(INSTALL DESTINATION "${destination}" TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE
       GROUP_READ WORLD_READ FILES ${texte})
endforeach()
