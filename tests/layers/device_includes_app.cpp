// Must not build: the window layer sees the engine layer and the window interface, not the executable.
#include "app/window_module.h"
