# The uninstall target's script, as the ordinary user who installed: every installed file
# under STAGING goes, and so does every folder the install made there, up to STAGING itself.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/install_as_user.cmake)
uninstall_as_user(DESTDIR ${STAGING})
file(GLOB_RECURSE left LIST_DIRECTORIES true ${STAGING}/*)
list(FILTER left EXCLUDE REGEX "^${STAGING}/board_ports$")
if(left)
  list(JOIN left "\n  " text)
  message(FATAL_ERROR "left after uninstall:\n  ${text}")
endif()
