// Where Bullet's memory comes from: small blocks are kept when Bullet frees them and handed back
// when it asks again, so a physics step that makes and drops the same little arrays each time (a
// compound body's contact lists, new pair algorithms as cars meet gates) costs no trip to the heap.
// Larger blocks go straight to the system. Installed once, before Bullet allocates anything;
// blocks are never returned, so what is kept is bounded by the most Bullet held at once.
// Engine side, platform/ only.
#pragma once

namespace splitrace::platform {

void install_bullet_heap();

}  // namespace splitrace::platform
