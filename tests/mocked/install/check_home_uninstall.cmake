# The uninstall after check_home_install.cmake: HOME/.local, which the install made, goes
# whole; HOME, there before, stays with the program built in it.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/install_as_user.cmake)
uninstall_as_user()
file(GLOB_RECURSE left LIST_DIRECTORIES true ${HOME}/*)
if(NOT left STREQUAL "${HOME}/board_ports")
  list(JOIN left "\n  " text)
  message(FATAL_ERROR "left in ${HOME} after uninstall:\n  ${text}")
endif()
file(REMOVE_RECURSE ${HOME})
