// PNG pictures of what the window shows: the frame just drawn, read back before it is presented.
#pragma once

#include <filesystem>
#include <string>

namespace splitrace::device {

// Reads the current frame buffer of `width` x `height` pixels and writes it as a PNG. A one-line
// fault, empty when the file was written.
std::string write_screenshot(const std::filesystem::path& file, int width, int height);

}  // namespace splitrace::device
