/* The program's version, for the version resource; the build checks it against the project's. */
#ifndef MORVEL_VERSION_H
#define MORVEL_VERSION_H

#define MORVEL_VERSION_MAJOR 1
#define MORVEL_VERSION_MINOR 0
#define MORVEL_VERSION_PATCH 0
#define MORVEL_VERSION_BUILD 0
#define MORVEL_VERSION_TEXT "1.0.0"

#define MORVEL_COMPANY_NAME "TIRO"
#define MORVEL_PRODUCT_NAME "MORVEL"
#define MORVEL_FILE_DESCRIPTION "MORVEL: text on a character LCD panel"
#define MORVEL_INTERNAL_NAME "morvel"
#define MORVEL_ORIGINAL_FILENAME "morvel.exe"
#define MORVEL_COPYRIGHT "Copyright (C) TIRO"

#endif
