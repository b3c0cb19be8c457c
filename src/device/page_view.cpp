/*
 * Inline JavaScript reads the browser window's size and hands the wanted shape to a hook on
 * Module; other builds get stubs.
 */
#include "device/page_view.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace splitrace::device {

#ifdef __EMSCRIPTEN__

std::optional<platform::Vec2> page_viewport() {
    const double width = EM_ASM_DOUBLE(return window.innerWidth;);
    const double height = EM_ASM_DOUBLE(return window.innerHeight;);
    // A collapsed side, say 0 by 600, gives none, as outside the browser.
    if (width < 1.0 || height < 1.0) return std::nullopt;
    return platform::Vec2(float(width), float(height));
}

void page_wants(platform::ScreenOrientation orientation) {
    const int wide = orientation == platform::ScreenOrientation::Portrait ? 0 : 1;
    // Without the hook the call does nothing; a wide of 1 sends "landscape".
    EM_ASM({ if (Module.splitraceWants) Module.splitraceWants($0 ? "landscape" : "portrait"); }, wide);
}

#else

std::optional<platform::Vec2> page_viewport() { return std::nullopt; }

void page_wants(platform::ScreenOrientation) {}

#endif

}  // namespace splitrace::device
