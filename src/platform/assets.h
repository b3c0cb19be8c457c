// Where the game's data files are (tracks, cars, menu and advert configuration): one folder for the
// whole run. Builds and tests read the source tree's; the executable points it at the folder it was
// installed with, or the one --assets names, before anything is read.
#pragma once

#include <filesystem>

namespace splitrace::platform {

std::filesystem::path assets_dir();
// Set once at start-up, before the first file is read (the car list is read once).
void set_assets_dir(std::filesystem::path dir);

}  // namespace splitrace::platform
