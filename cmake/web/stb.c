// The PNG writer behind screenshots, and the font reader the layout tests measure text with. On the
// desktop Debian's libstb holds their code; the browser build has no such library, so it is
// compiled in from the same headers.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
