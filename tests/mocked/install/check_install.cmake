# Installs the linux build as an ordinary user into PREFIX under STAGING (as DESTDIR), checks
# that every file landed under STAGING/PREFIX and that what a caller needs is there, then
# builds the C example against it the way a user would: pkg-config for the flags, the soname
# to link. PREFIX is a folder the ordinary user may not create: a write that ignores DESTDIR
# fails the install.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/install_as_user.cmake)
file(REMOVE_RECURSE ${STAGING})
file(MAKE_DIRECTORY ${STAGING})
install_as_user(${PREFIX} DESTDIR ${STAGING} OWNED ${STAGING})
set(manifest ${BUILD_DIR}/install_manifest.txt)

set(root ${STAGING}${PREFIX})
file(GLOB_RECURSE landed LIST_DIRECTORIES false RELATIVE ${STAGING} ${STAGING}/*)
foreach(file IN LISTS landed)
  if(NOT "/${file}" MATCHES "^${PREFIX}/")
    message(FATAL_ERROR "installed outside the prefix ${PREFIX}: /${file}")
  endif()
endforeach()
file(STRINGS ${manifest} listed)
list(SORT listed)
list(TRANSFORM landed PREPEND /)
list(SORT landed)
if(NOT listed STREQUAL landed)
  message(FATAL_ERROR "the install manifest lists\n  ${listed}\nbut these landed\n  ${landed}")
endif()

foreach(file
    ${LIBDIR}/libtessel.so ${LIBDIR}/libtessel.so.1 ${INCLUDEDIR}/tessel.h ${LIBDIR}/pkgconfig/tessel.pc
    lib/udev/rules.d/60-morvel-usbio.rules ${BINDIR}/morvel-lcd)
  if(NOT EXISTS ${root}/${file})
    message(FATAL_ERROR "not installed: ${root}/${file}")
  endif()
endforeach()

# Exactly the six functions leave the library.
execute_process(COMMAND nm -D --defined-only --format=just-symbols ${root}/${LIBDIR}/libtessel.so.1
  OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n$" "" symbols "${symbols}")
string(REPLACE "\n" ";" symbols "${symbols}")
list(SORT symbols)
set(expected uio_find uio_free uio_getdevs uio_inp uio_out uio_seldev)
if(NOT symbols STREQUAL expected)
  message(FATAL_ERROR "libtessel.so.1 exports ${symbols}, expected ${expected}")
endif()

# Installed stripped; morvel-lcd carries the library and needs no runpath, in the build
# tree either (an empty entry would make the loader search the current folder).
foreach(binary ${root}/${LIBDIR}/libtessel.so.1 ${root}/${BINDIR}/morvel-lcd)
  execute_process(COMMAND readelf -S -W ${binary} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
  if(sections MATCHES "\\.symtab")
    message(FATAL_ERROR "installed with its symbols: ${binary}")
  endif()
endforeach()
foreach(binary ${root}/${BINDIR}/morvel-lcd ${BUILD_DIR}/morvel-lcd)
  execute_process(COMMAND readelf -d -W ${binary} OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
  if(dynamic MATCHES "\\((RUNPATH|RPATH)\\)[^\n]*\\[([^]\n]*)\\]")
    message(FATAL_ERROR "${binary} has the runpath '${CMAKE_MATCH_2}'")
  endif()
  if(dynamic MATCHES "libtessel")
    message(FATAL_ERROR "${binary} loads libtessel, whose walk it would repeat:\n${dynamic}")
  endif()
endforeach()
execute_process(COMMAND env -u LD_LIBRARY_PATH ${root}/${BINDIR}/morvel-lcd --version
  RESULT_VARIABLE status OUTPUT_VARIABLE version)
if(status OR NOT version MATCHES "^morvel-lcd ")
  message(FATAL_ERROR "the installed morvel-lcd does not run by itself (${status}): ${version}")
endif()

# The pc file is for the prefix given at install time.
file(STRINGS ${root}/${LIBDIR}/pkgconfig/tessel.pc prefix_line REGEX "^prefix=")
if(NOT prefix_line STREQUAL "prefix=${PREFIX}")
  message(FATAL_ERROR "tessel.pc says ${prefix_line}, installed for ${PREFIX}")
endif()
set(ENV{PKG_CONFIG_PATH} ${root}/${LIBDIR}/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${STAGING})
execute_process(COMMAND pkg-config --cflags --libs tessel
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(flags UNIX_COMMAND "${flags}")
execute_process(COMMAND ${C_COMPILER} -std=c99 -Wall -Wextra -Werror ${EXAMPLE} ${flags} -o ${STAGING}/board_ports
  COMMAND_ERROR_IS_FATAL ANY)
# From a prefix the loader does not search, the pc file gives the program its runpath.
expect_runpath(${STAGING}/board_ports "${PREFIX}/${LIBDIR}")

execute_process(COMMAND objdump -p ${STAGING}/board_ports OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
if(NOT headers MATCHES "NEEDED +libtessel\\.so\\.1\n")
  message(FATAL_ERROR "board_ports does not link libtessel.so.1 by its soname:\n${headers}")
endif()
