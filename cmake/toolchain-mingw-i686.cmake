# Cross build of the 32-bit Windows DLL with MinGW-w64 (i686-w64-mingw32):
#
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
#
# The compilers default to the "posix" thread variant when it is installed:
# GoogleTest needs std::thread and std::mutex, which the "win32" variant of
# this MinGW-w64 release does not have. Either variant gives the same library;
# KORVANE_MINGW_VARIANTE=win32 picks the other one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(KORVANE_MINGW_TRIPLET i686-w64-mingw32 CACHE STRING "MinGW-w64 target triplet")
set(KORVANE_MINGW_VARIANTE posix CACHE STRING "Thread variant of the compilers (posix or win32)")

set(_suffixe "")
if(KORVANE_MINGW_VARIANTE AND EXISTS "/usr/bin/${KORVANE_MINGW_TRIPLET}-g++-${KORVANE_MINGW_VARIANTE}")
  set(_suffixe "-${KORVANE_MINGW_VARIANTE}")
endif()
set(CMAKE_C_COMPILER ${KORVANE_MINGW_TRIPLET}-gcc${_suffixe})
set(CMAKE_CXX_COMPILER ${KORVANE_MINGW_TRIPLET}-g++${_suffixe})
set(CMAKE_RC_COMPILER ${KORVANE_MINGW_TRIPLET}-windres)
unset(_suffixe)

set(CMAKE_FIND_ROOT_PATH /usr/${KORVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime goes inside each module (libgcc, libstdc++ and, for the
# posix variant, winpthread): the DLL and the programs then import nothing
# but system DLLs, and a host needs no MinGW file beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine, through a wrapper that gives their console
# output LF line ends. Tests are listed when ctest runs, not at build time,
# so that building needs no Wine.
find_program(KORVANE_WINE wine)
if(KORVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine.sh)
endif()
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
