# Installs the linux build into STAGING (as DESTDIR), checks what landed, and builds the C
# example against it the way a user would: pkg-config for the flags, the soname to link.
file(REMOVE_RECURSE ${STAGING})
set(ENV{DESTDIR} ${STAGING})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(root ${STAGING}${PREFIX})
set(udev_root ${STAGING}${UDEV_RULES_DIR})
foreach(file
    ${root}/${LIBDIR}/libtessel.so ${root}/${LIBDIR}/libtessel.so.1 ${root}/${INCLUDEDIR}/tessel.h
    ${root}/${LIBDIR}/pkgconfig/tessel.pc ${udev_root}/60-morvel-usbio.rules)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "not installed: ${file}")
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

set(ENV{PKG_CONFIG_PATH} ${root}/${LIBDIR}/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${STAGING})
execute_process(COMMAND pkg-config --cflags --libs tessel
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(flags UNIX_COMMAND "${flags}")
execute_process(COMMAND ${C_COMPILER} -std=c99 -Wall -Wextra -Werror ${EXAMPLE} ${flags} -o ${STAGING}/board_ports
  COMMAND_ERROR_IS_FATAL ANY)

execute_process(COMMAND objdump -p ${STAGING}/board_ports OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
if(NOT headers MATCHES "NEEDED +libtessel\\.so\\.1\n")
  message(FATAL_ERROR "board_ports does not link libtessel.so.1 by its soname:\n${headers}")
endif()
