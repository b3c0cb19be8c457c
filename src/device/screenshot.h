// PNG pictures of what the window shows: the frame just drawn, read back before it is presented.
#pragma once

#include <filesystem>
#include <string>

namespace splitrace::device {

// Reads `width` x `height` pixels of frame buffer `buffer` (0: the window's back buffer) and writes
// them as a PNG. A one-line fault, empty when the file was written.
std::string write_screenshot(const std::filesystem::path& file, unsigned buffer, int width, int height);

}  // namespace splitrace::device
