// Builds: the race folder's link list names the progress keys' folder (privately, as here).
#include "state/progress_keys.h"
