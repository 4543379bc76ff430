/*
 * Loads an LCDd driver module into the test process and plays the core's part for it. The
 * constructor opens the library, fills the driver record with the module's entry points, then adds
 * the services the module calls back. Those callbacks are plain function pointers, so the
 * section's keys reach them through a file-wide pointer, which allows one live host at a time.
 * Messages the module logs gather in a list that outlives any host.
 */
#include "module_host.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

// The core's log, which the module leaves undefined: the test program exports it.
extern "C" __attribute__((visibility("default"))) void report(int level, const char* format, ...) {
    // Longer messages are cut to 1023 characters plus the terminator, in stderr and in the list
    // alike.
    char text[1024];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "report(%d): %s\n", level, text);
    lcdd_test::reported().emplace_back(level, text);
}

namespace lcdd_test {

std::vector<std::pair<int, std::string>>& reported() {
    static std::vector<std::pair<int, std::string>> messages;
    return messages;
}
namespace {

std::map<std::string, std::string>* config_keys = nullptr;  // the core's config functions take no record

template <class Function>
Function symbol(void* handle, const std::string& name) {
    void* found = ::dlsym(handle, name.c_str());
    if (found == nullptr) {
        throw std::runtime_error("the module lacks " + name);
    }
    return reinterpret_cast<Function>(found);
}

}  // namespace

ModuleHost::ModuleHost(const std::string& module_file, std::map<std::string, std::string> keys)
    : keys_(std::move(keys)) {
    // RTLD_NOW resolves every function at load, so a missing one fails here and not in the middle
    // of a test.
    handle_ = ::dlopen(module_file.c_str(), RTLD_NOW);
    if (handle_ == nullptr) {
        throw std::runtime_error(::dlerror());
    }
    config_keys = &keys_;
    driver_.api_version = symbol<char**>(handle_, "api_version");
    driver_.stay_in_foreground = symbol<int*>(handle_, "stay_in_foreground");
    driver_.supports_multiple = symbol<int*>(handle_, "supports_multiple");
    driver_.symbol_prefix = symbol<char**>(handle_, "symbol_prefix");
    // The module names its own prefix, so this must be read before the functions: with "x_", init
    // is looked up as "x_init".
    const std::string prefix = *driver_.symbol_prefix;
    driver_.init = symbol<int (*)(LcddDriver*)>(handle_, prefix + "init");
    driver_.close = symbol<void (*)(LcddDriver*)>(handle_, prefix + "close");
    driver_.clear = symbol<void (*)(LcddDriver*)>(handle_, prefix + "clear");
    driver_.flush = symbol<void (*)(LcddDriver*)>(handle_, prefix + "flush");
    driver_.string = symbol<void (*)(LcddDriver*, int, int, const char*)>(handle_, prefix + "string");
    driver_.get_info = symbol<const char* (*)(LcddDriver*)>(handle_, prefix + "get_info");
    driver_.cellwidth = symbol<int (*)(LcddDriver*)>(handle_, prefix + "cellwidth");
    driver_.cellheight = symbol<int (*)(LcddDriver*)>(handle_, prefix + "cellheight");
    static char name[] = "morvel";
    driver_.name = name;
    driver_.store_private_ptr = [](LcddDriver* driver, void* data) {
        driver->private_data = data;
        return 0;
    };
    // Section and index are ignored: a key found in the map gives its value, any other the
    // caller's fallback. The pointer returned points into keys_.
    driver_.config_get_string = [](const char*, const char* key, int, const char* fallback) -> const char* {
        const auto found = config_keys->find(key);
        return found != config_keys->end() ? found->second.c_str() : fallback;
    };
}

ModuleHost::~ModuleHost() {
    // Closing has to come before dlclose, which may unmap the code that close runs.
    if (driver_.private_data != nullptr) {
        close();
    }
    ::dlclose(handle_);
    config_keys = nullptr;
}

void ModuleHost::frame(const std::string& text) {
    driver_.clear(&driver_);
    driver_.string(&driver_, 1, 1, text.c_str());
    driver_.flush(&driver_);
}

}  // namespace lcdd_test
