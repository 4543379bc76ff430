# The staged install as a package build makes it, `DESTDIR=STAGING cmake --install BUILD_DIR
# --prefix /usr`, as an ordinary user: every file must land in the folder where this system
# looks for it, as the system itself answers: the compiler's multiarch library folder, which
# the loader searches; the DriverPath of Debian's own LCDd.conf (from LCDD_HOME); a folder of
# pkg-config's search path; the manual path. Then the uninstall removes the files and the
# folders the install made, and keeps a folder that was there before, empty.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/install_as_user.cmake)
file(REMOVE_RECURSE ${STAGING})
set(kept ${STAGING}/usr/share/man/man1)
file(MAKE_DIRECTORY ${kept})
install_as_user(/usr DESTDIR ${STAGING} OWNED ${STAGING})

execute_process(COMMAND ${C_COMPILER} -print-multiarch OUTPUT_VARIABLE multiarch
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(libdir /usr/lib/${multiarch})

# The loader's own search path, from the interpreter the installed program names.
execute_process(COMMAND readelf -l -W ${STAGING}/usr/bin/morvel-lcd OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
if(NOT headers MATCHES "program interpreter: ([^]\n]+)\\]")
  message(FATAL_ERROR "morvel-lcd names no program interpreter")
endif()
execute_process(COMMAND ${CMAKE_MATCH_1} --help OUTPUT_VARIABLE loader_help COMMAND_ERROR_IS_FATAL ANY)
if(NOT loader_help MATCHES "\n +${libdir} \\(system search path\\)")
  message(FATAL_ERROR "the loader does not search ${libdir}:\n${loader_help}")
endif()

# Where Debian's LCDd looks for its drivers, as its packaged configuration says.
execute_process(COMMAND gzip -dc ${LCDD_HOME}/usr/share/doc/lcdproc/LCDd.conf.gz OUTPUT_VARIABLE lcdd_conf
  COMMAND_ERROR_IS_FATAL ANY)
if(NOT lcdd_conf MATCHES "\nDriverPath=([^\n]*[^/\n])/?\n")
  message(FATAL_ERROR "Debian's LCDd.conf names no DriverPath")
endif()
set(driver_path ${CMAKE_MATCH_1})

execute_process(COMMAND pkg-config --variable pc_path pkg-config OUTPUT_VARIABLE pc_path
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE ":" ";" pc_path "${pc_path}")
execute_process(COMMAND manpath -g OUTPUT_VARIABLE man_path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE ":" ";" man_path "${man_path}")
if(NOT ${libdir}/pkgconfig IN_LIST pc_path)
  message(FATAL_ERROR "pkg-config does not search ${libdir}/pkgconfig: ${pc_path}")
endif()
if(NOT /usr/share/man IN_LIST man_path)
  message(FATAL_ERROR "man does not search /usr/share/man: ${man_path}")
endif()

# Every file, and no other: udev reads packaged rules from /usr/lib/udev/rules.d, and
# bash-completion a command's own file from /usr/share/bash-completion/completions.
set(expected
  /usr/bin/morvel-lcd
  /usr/include/tessel.h
  ${libdir}/libtessel.so ${libdir}/libtessel.so.1 ${libdir}/libtessel.so.${VERSION}
  ${libdir}/pkgconfig/tessel.pc
  ${driver_path}/morvel.so ${driver_path}/morvel.conf
  /usr/lib/udev/rules.d/60-morvel-usbio.rules
  /usr/share/bash-completion/completions/morvel-lcd
  /usr/share/man/man1/morvel-lcd.1
  /usr/share/morvel/61-morvel-lcdd.rules)
list(SORT expected)
file(GLOB_RECURSE landed LIST_DIRECTORIES false RELATIVE ${STAGING} ${STAGING}/*)
list(TRANSFORM landed PREPEND /)
list(SORT landed)
if(NOT landed STREQUAL expected)
  list(JOIN landed "\n  " got)
  list(JOIN expected "\n  " wanted)
  message(FATAL_ERROR "installed:\n  ${got}\nexpected:\n  ${wanted}")
endif()

# For /usr the pc file adds no runpath: the loader finds the library there by itself.
file(STRINGS ${STAGING}${libdir}/pkgconfig/tessel.pc libs REGEX "^Libs:")
if(NOT libs STREQUAL "Libs: -L\${libdir} -ltessel")
  message(FATAL_ERROR "tessel.pc for /usr says: ${libs}")
endif()

uninstall_as_user(DESTDIR ${STAGING})
file(GLOB_RECURSE left LIST_DIRECTORIES true ${STAGING}/*)
set(wanted_left ${STAGING}/usr ${STAGING}/usr/share ${STAGING}/usr/share/man ${kept})
list(SORT left)
list(SORT wanted_left)
if(NOT left STREQUAL wanted_left)
  list(JOIN left "\n  " text)
  message(FATAL_ERROR "left after uninstall (only the folder there before should be):\n  ${text}")
endif()
file(REMOVE_RECURSE ${STAGING})
