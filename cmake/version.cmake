# The version is the project's (project() VERSION), written once: made into
# <build>/generated/morvel_version.h for every version resource and test that reads it.
# Link morvel::version to include it; a resource file also names MORVEL_VERSION_HEADER in
# its OBJECT_DEPENDS (and MORVEL_VERSION_RESOURCE), since windres reports no header
# dependencies.
set(MORVEL_VERSION_HEADER ${PROJECT_BINARY_DIR}/generated/morvel_version.h)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${MORVEL_VERSION_HEADER} @ONLY)
# The version resource block every shipped binary's resource file includes.
set(MORVEL_VERSION_RESOURCE ${PROJECT_BINARY_DIR}/generated/morvel_version_info.rc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version_info.rc ${MORVEL_VERSION_RESOURCE} COPYONLY)
add_library(morvel_version INTERFACE)
target_include_directories(morvel_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
add_library(morvel::version ALIAS morvel_version)
