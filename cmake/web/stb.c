// The PNG writer behind screenshots. On the desktop Debian's libstb holds its code; the browser
// build has no such library, so it is compiled in from the same header.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
