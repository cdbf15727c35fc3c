# Cross-compiles for 64-bit Windows with Debian's mingw-w64, POSIX thread
# model (GoogleTest and std::thread need it). Used by tools/build-windows.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(quartalo_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${quartalo_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${quartalo_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${quartalo_triple}-windres)

# Libraries and headers come from the mingw-w64 tree only, never from the
# build machine's /usr/include; programs run on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${quartalo_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A static runtime: the programs run on a Windows with nothing installed.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Programs built here run on this machine through Wine (tests, ctest).
find_program(QUARTALO_WINE NAMES wine wine64)
if(QUARTALO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUARTALO_WINE})
endif()
