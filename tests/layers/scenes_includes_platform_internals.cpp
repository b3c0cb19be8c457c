// Must not build: the engine layer's internals are its own.
#include "platform/internal/mesh_tree.h"
