# An install into a prefix of the user's own, HOME/.local, without DESTDIR and as that
# (ordinary) user, then the C example built as docs/packages.md says: pkg-config told where
# the pc file is (PKG_CONFIG_PATH), and no more. The program carries the library's folder as
# its runpath, so that it runs without LD_LIBRARY_PATH (a test of its own runs it).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/install_as_user.cmake)
file(REMOVE_RECURSE ${HOME})
file(MAKE_DIRECTORY ${HOME})
set(prefix ${HOME}/.local)
install_as_user(${prefix} OWNED ${HOME})

set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
execute_process(COMMAND pkg-config --cflags --libs tessel
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(flags UNIX_COMMAND "${flags}")
execute_process(COMMAND ${C_COMPILER} -std=c99 -Wall -Wextra -Werror ${EXAMPLE} ${flags} -o ${HOME}/board_ports
  COMMAND_ERROR_IS_FATAL ANY)
expect_runpath(${HOME}/board_ports ${prefix}/${LIBDIR})
