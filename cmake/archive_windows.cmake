# Read by cpack (CPACK_PROJECT_CONFIG_FILE) before it makes the Windows
# archive: the stdcall/ folder comes from the stdcall build tree, which must
# have been configured as one. Without it cpack would stop with no reason;
# this stops it with one line naming the preset to build first.
if(NOT CPACK_KORVANE_ARCHIVE_STDCALL)
  return()
endif()
set(cache "${CPACK_KORVANE_ARCHIVE_STDCALL}/CMakeCache.txt")
set(stdcall OFF)
if(EXISTS "${cache}")
  file(STRINGS "${cache}" stdcall REGEX "^KORVANE_STDCALL:BOOL=(ON|TRUE|1)$")
endif()
if(NOT EXISTS "${CPACK_KORVANE_ARCHIVE_STDCALL}/cmake_install.cmake" OR NOT stdcall)
  # The leading blank keeps the line as it is (CMake rewraps other messages).
  message(FATAL_ERROR " No stdcall build in ${CPACK_KORVANE_ARCHIVE_STDCALL}: build the preset windows-release-stdcall first (cmake --preset windows-release-stdcall && cmake --build --preset windows-release-stdcall), then run cpack again.")
endif()
