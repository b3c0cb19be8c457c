// Must not build: the race folder's link list leaves the menus out.
#include "menus/CarCarousel.h"
