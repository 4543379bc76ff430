# Wine lists two HID devices of its own (vendor 0x845E). The walk must reach them: open
# each one, read its ids and close it again, since neither is a supported board. The calls
# are read from Wine's relay trace of the no-board test.
#   cmake -DWINE_RUN=... -DPROGRAM=... -P walk_lists_wine_devices.cmake
cmake_minimum_required(VERSION 3.25)
set(ENV{WINEDEBUG} "+relay")
execute_process(
  COMMAND ${WINE_RUN} ${PROGRAM} --gtest_filter=TesselDll.WithoutBoards
  OUTPUT_VARIABLE out ERROR_VARIABLE relay RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the no-board test failed:\n${out}")
endif()
# On x64 a 32-bit argument travels in a 64-bit register whose upper half the callee
# ignores; the relay trace prints the whole register, so the DWORDs may carry any digits
# above their low eight.
set(dword "[0-9a-f]*")
foreach(product 0001 0002)
  string(REGEX MATCH "Call KERNEL32\\.CreateFileA\\([0-9a-f]+ \"[^\"]*hid#vid_845e&pid_${product}[^\"]*\",${dword}c0000000,${dword}00000003,00000000,${dword}00000003,${dword}00000080,00000000\\)" opened "${relay}")
  if(NOT opened)
    message(FATAL_ERROR "Wine's HID device 845E:${product} was never opened for reading and writing")
  endif()
endforeach()
string(REGEX MATCHALL "Call hid\\.HidD_GetAttributes" attribute_reads "${relay}")
list(LENGTH attribute_reads reads)
if(reads LESS 2)
  message(FATAL_ERROR "the ids of Wine's HID devices were read ${reads} times")
endif()
message(STATUS "the walk opened Wine's HID devices and read their ids")
