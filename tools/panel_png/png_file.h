// The panel picture as a PNG file, 8-bit RGB.
#pragma once

#include <string>

#include "panel_raster.h"

namespace panel_png {

// False when the file cannot be written.
bool write_png(const sim::render::PanelImage& image, const std::string& path);

}  // namespace panel_png
