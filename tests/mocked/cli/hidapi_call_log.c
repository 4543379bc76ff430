/* Preloaded into a program: each call it makes of hidapi's walk (hid_enumerate) and of
   hidapi's open (hid_open_path), in order, one line each, appended to the file that
   MORVEL_HIDAPI_CALLS names. The calls go on to hidapi itself. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <hidapi.h>

static void log_call(const char* line) {
    const char* file = getenv("MORVEL_HIDAPI_CALLS");
    if (file == NULL) {
        return;
    }
    const int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    ssize_t written = write(fd, line, strlen(line));
    (void)written;
    close(fd);
}

struct hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
    struct hid_device_info* (*next)(unsigned short, unsigned short);
    *(void**)&next = dlsym(RTLD_NEXT, "hid_enumerate");
    log_call("hid_enumerate\n");
    return next(vendor_id, product_id);
}

hid_device* hid_open_path(const char* path) {
    hid_device* (*next)(const char*);
    *(void**)&next = dlsym(RTLD_NEXT, "hid_open_path");
    log_call("hid_open_path\n");
    return next(path);
}
