# Windows with MinGW-w64, for the toolchain files of each target (mingw-i686.cmake,
# mingw-x86_64.cmake), which set toolchain_prefix and MORVEL_WINE_ARCH first. Test
# programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${toolchain_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${toolchain_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${toolchain_prefix}-windres)
set(CMAKE_DLLTOOL ${toolchain_prefix}-dlltool)
set(CMAKE_OBJDUMP ${toolchain_prefix}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${toolchain_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The binaries must need nothing but Windows' own DLLs: the GCC runtime, the C++ library
# and winpthread are linked in. No link time in the PE header, so a rebuild of the same
# sources gives the same bytes.
set(mingw_link_flags "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${mingw_link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${mingw_link_flags}")

# Test programs run in the prefix of this target's architecture; the session fixture is
# told the same. A list: quote it where it is handed on as one argument.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run --arch=${MORVEL_WINE_ARCH})
