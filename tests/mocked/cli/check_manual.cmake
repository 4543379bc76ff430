# Renders the installed manual page with man -l as a reader would, 80 columns wide, and
# checks that groff had nothing to warn of and that the page tells the commands, the lock
# and every exit status, and that its TEXT section lists every symbol the program's --help
# lists.
#   cmake -DPAGE=... -DPROGRAM=<morvel-lcd> -P check_manual.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND env LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man -l ${PAGE}: exit ${status}\n${warnings}")
endif()
# man pipes through a pager only to a terminal; strip any overstrike it left.
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" page "${page}")
foreach(wanted
    "^MORVEL-LCD\\(1\\)"
    "\nNAME\n +morvel-lcd +- +put +text +on +the +character +panel +of +a +USB-IO +board\n"
    "\nSYNOPSIS\n"
    "\n +feed +Show +standard +input"
    "\n +list +The +supported +boards +found"
    "\n +charmap[ \n]+Every +code +of +the +panel's +character +ROM"
    "--wait=SECONDS"
    "\nONE PROGRAM AT A TIME\n"
    "\nEXIT STATUS\n +0 +Shown\\.\n+ +1 +No +board +found"
    "\n +4 +The +board +is +in +use +by +another +program"
    "morvel-lcd feed\n")
  if(NOT page MATCHES "${wanted}")
    message(FATAL_ERROR "the rendered page lacks ${wanted}:\n${page}")
  endif()
endforeach()

# The symbols --help lists, each in the page's TEXT section.
execute_process(COMMAND ${PROGRAM} --help RESULT_VARIABLE status OUTPUT_VARIABLE help)
if(NOT status EQUAL 0 OR NOT help MATCHES "the panel's symbols([^.]*)\\. The panel shows")
  message(FATAL_ERROR "${PROGRAM} --help (exit ${status}) lists no symbols:\n${help}")
endif()
string(REGEX REPLACE "[ \n]+" ";" symbols "${CMAKE_MATCH_1}")
list(REMOVE_ITEM symbols "")
if(NOT page MATCHES "\nTEXT\n(.*)\nONE PROGRAM AT A TIME\n")
  message(FATAL_ERROR "the rendered page has no TEXT section before ONE PROGRAM AT A TIME:\n${page}")
endif()
set(text_section "${CMAKE_MATCH_1}")
set(missing)
foreach(symbol IN LISTS symbols)
  string(FIND "${text_section}" "${symbol}" at)
  if(at EQUAL -1)
    list(APPEND missing "${symbol}")
  endif()
endforeach()
list(LENGTH symbols count)
if(count LESS 20 OR missing)
  message(FATAL_ERROR "the page's TEXT section lacks ${missing} of the ${count} symbols --help lists:\n${text_section}")
endif()
message(STATUS "${page}")
