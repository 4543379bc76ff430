// The panel picture as a PNG file, 8-bit RGB.
#pragma once

#include <cstdio>
#include <string>

#include "panel_raster.h"

namespace panel_png {

// Writes the picture to an open file; false, errno telling, when a write failed.
bool write_png(const sim::render::PanelImage& image, std::FILE* file);

// Writes the picture to `path`. A regular file (or none yet) is written as a temporary file
// beside it and renamed over it once whole, so a failure midway (a full disk, a file size
// limit) leaves the old picture as it was and no part of the new one. A device or a pipe
// there is written in place, as it was opened. A symbolic link is never followed: ELOOP.
// False, errno telling, when it could not be done.
bool write_png(const sim::render::PanelImage& image, const std::string& path);

}  // namespace panel_png
