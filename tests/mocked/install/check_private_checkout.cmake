# A build tree in a folder only its owner may enter (mode 700, as a clone under /root is):
# the install tests' way of installing as an ordinary user must still read it. A small
# project is configured there, then installed under a staging DESTDIR through
# install_as_user; the same install with the ordinary user as the real user too fails, as
# cmake's access() checks cannot pass the folder, which shows that the case is the one meant.
#   cmake -DWORK=... -DAS_ORDINARY_USER=... -P check_private_checkout.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(private ${WORK}/private)
file(MAKE_DIRECTORY ${private}/source ${WORK}/staging)
file(CHMOD ${private} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE ${private}/source/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(private_checkout NONE)
install(FILES marker.txt DESTINATION share/private-checkout)
")
file(WRITE ${private}/source/marker.txt "installed\n")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${private}/source -B ${private}/build
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  execute_process(COMMAND ${AS_ORDINARY_USER} --owner ${WORK}/staging COMMAND_ERROR_IS_FATAL ANY)
  set(ENV{DESTDIR} ${WORK}/staging)
  execute_process(COMMAND ${AS_ORDINARY_USER} ${CMAKE_COMMAND} --install ${private}/build --prefix /usr
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    message(FATAL_ERROR "the ordinary user, as real user, installed from a mode-700 tree: the case is not the one meant")
  endif()
endif()

set(BUILD_DIR ${private}/build)
include(${CMAKE_CURRENT_LIST_DIR}/install_as_user.cmake)
install_as_user(/usr DESTDIR ${WORK}/staging OWNED ${WORK}/staging)
file(READ ${WORK}/staging/usr/share/private-checkout/marker.txt marker)
if(NOT marker STREQUAL "installed\n")
  message(FATAL_ERROR "the install from the mode-700 tree did not land: '${marker}'")
endif()
file(REMOVE_RECURSE ${WORK})
