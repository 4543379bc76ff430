# Run by `cmake --install` before any file is installed: writes to MORVEL_FOLDERS_LIST the
# folders of MORVEL_INSTALL_FOLDERS (relative to the prefix, or absolute) and their parents
# that are not there yet under DESTDIR, the deepest first, so that the uninstall can remove
# what the install made and nothing that was there before.
set(missing)
foreach(folder IN LISTS MORVEL_INSTALL_FOLDERS)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  cmake_path(NORMAL_PATH folder)
  string(REGEX REPLACE "(.)/$" "\\1" folder "${folder}")
  while(NOT IS_DIRECTORY "$ENV{DESTDIR}${folder}" AND NOT folder STREQUAL "/")
    list(APPEND missing "${folder}")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES missing)
# A folder sorts after its parent, so from the end its children come first.
list(SORT missing ORDER DESCENDING)
list(JOIN missing "\n" contents)
if(missing)
  string(APPEND contents "\n")
endif()
file(WRITE "${MORVEL_FOLDERS_LIST}" "${contents}")
