/*
 * Keeps the folder in a function-local static, initialised from SPLITRACE_ASSETS_DIR on first use;
 * readers get a copy.
 */
#include "platform/assets.h"

#include <utility>

namespace splitrace::platform {

namespace {

std::filesystem::path& current() {
    static std::filesystem::path dir = SPLITRACE_ASSETS_DIR;
    return dir;
}

}  // namespace

std::filesystem::path assets_dir() { return current(); }

void set_assets_dir(std::filesystem::path dir) { current() = std::move(dir); }

}  // namespace splitrace::platform
