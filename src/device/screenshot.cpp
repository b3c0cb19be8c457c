/*
 * Reads pixels back through the current OpenGL context, copies them with rows reversed and alpha
 * opaque, and encodes the copy as a PNG; the read binding stays changed afterwards.
 */
#include "device/screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <vector>

namespace splitrace::device {

std::string write_screenshot(const std::filesystem::path& file, unsigned buffer, int width, int height) {
    if (width <= 0 || height <= 0) return "cannot take a picture of an empty window";
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, buffer);
    // Buffer 0 has no colour attachments, so its back buffer is named instead.
    glReadBuffer(buffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows run bottom up, a PNG's top down; the alpha of the window is not the picture's.
    std::vector<unsigned char> flipped(pixels.size());
    const std::size_t row = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        // With height 3, output row 0 takes input row 2.
        const unsigned char* from = pixels.data() + row * std::size_t(height - 1 - y);
        unsigned char* to = flipped.data() + row * std::size_t(y);
        for (std::size_t i = 0; i < row; i += 4) {
            to[i] = from[i], to[i + 1] = from[i + 1], to[i + 2] = from[i + 2], to[i + 3] = 255;
        }
    }
    // Keeps create_directories from throwing; a folder that could not be made surfaces as the
    // failed write below.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.c_str(), width, height, 4, flipped.data(), int(row)))
        return "cannot write the picture " + file.string();
    return {};
}

}  // namespace splitrace::device
