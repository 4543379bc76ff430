#include "png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace panel_png {
namespace {

// The errno of the first failed write, which libpng's own error path would lose.
struct Sink {
    std::FILE* file;
    int error = 0;
};

void write_data(png_structp png, png_bytep data, png_size_t length) {
    Sink* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, sink->file) != length) {
        sink->error = errno;
        png_error(png, "write failed");
    }
}

void flush_data(png_structp png) {
    Sink* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (std::fflush(sink->file) != 0) {
        sink->error = errno;
        png_error(png, "write failed");
    }
}

// Keeps errno across the cleanup that follows a failure.
bool failed_with(int error) {
    errno = error;
    return false;
}

// The same folder as path, a name no one else uses: ".NAME.XXXXXX".
std::string temporary_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, start) + "." + path.substr(start) + ".XXXXXX";
}

}  // namespace

bool write_png(const sim::render::PanelImage& image, std::FILE* file) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 3);
    Sink sink{file};
    bool ok = info != nullptr;
    // libpng reports errors by longjmp: nothing with a destructor may be made below.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &sink, write_data, flush_data);
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const std::uint32_t pixel = image.at(x, y);
                row[static_cast<std::size_t>(x) * 3 + 0] = static_cast<png_byte>(pixel >> 16);
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(pixel >> 8);
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(pixel);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
    if (!ok) {
        return failed_with(sink.error != 0 ? sink.error : ENOMEM);
    }
    return std::fflush(file) == 0;
}

namespace {

// Written in place, to what was opened: a device or a pipe.
bool write_in_place(const sim::render::PanelImage& image, int descriptor) {
    // Opened without waiting; the writes may wait, as any writer's.
    const int flags = fcntl(descriptor, F_GETFL);
    std::FILE* file = flags >= 0 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(descriptor, "wb")
                                                                                         : nullptr;
    if (file == nullptr) {
        const int error = errno;
        close(descriptor);
        return failed_with(error);
    }
    const bool written = write_png(image, file);
    const int error = errno;
    return std::fclose(file) == 0 && written ? true : failed_with(written ? errno : error);
}

// A new file beside path, renamed over the name once whole: the rename replaces the name
// itself, whatever stands there by then.
bool write_and_replace(const sim::render::PanelImage& image, const std::string& path) {
    std::string temporary = temporary_name(path);
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        return false;
    }
    // mkstemp makes the file for its owner alone; a picture gets what a new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    std::FILE* file = fchmod(descriptor, 0666 & ~mask) == 0 ? fdopen(descriptor, "wb") : nullptr;
    if (file == nullptr) {
        const int error = errno;
        close(descriptor);
        unlink(temporary.c_str());
        return failed_with(error);
    }
    bool written = write_png(image, file);
    int error = errno;
    if (written && fsync(fileno(file)) != 0) {
        written = false;
        error = errno;
    }
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        return failed_with(error);
    }
    return true;
}


}  // namespace

// The decision is taken on the file opened, never on a look at the name before: another
// user may swap the name for a link between the two in a shared folder.
bool write_png(const sim::render::PanelImage& image, const std::string& path) {
    constexpr int flags = O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    int descriptor = open(path.c_str(), flags | O_NONBLOCK);
    if (descriptor < 0 && errno == ENXIO) {
        descriptor = open(path.c_str(), flags);  // a pipe with no reader yet: wait for one
    }
    if (descriptor < 0) {
        // A link is not followed (ELOOP); a name not there, or not writable in place, is
        // written beside and renamed over.
        return errno == ELOOP ? false : write_and_replace(image, path);
    }
    struct stat opened {};
    if (fstat(descriptor, &opened) != 0) {
        const int error = errno;
        close(descriptor);
        return failed_with(error);
    }
    if (!S_ISREG(opened.st_mode)) {
        return write_in_place(image, descriptor);
    }
    close(descriptor);
    return write_and_replace(image, path);
}

}  // namespace panel_png
