/*
 * Keeps scene entries in a list where an entry's position is its build index, so lookup by index
 * is direct and lookup by name scans.
 */
#include "platform/scene_catalogue.h"

#include <stdexcept>

namespace splitrace::platform {

int SceneCatalogue::add(std::string name, SceneBuilder builder) {
    if (find(name)) throw std::logic_error("scene \"" + name + "\" is in the catalogue twice");
    const int index = static_cast<int>(entries_.size());
    entries_.push_back({std::move(name), index, std::move(builder)});
    return index;
}

const SceneEntry* SceneCatalogue::find(std::string_view name) const {
    for (const SceneEntry& entry : entries_)
        if (entry.name == name) return &entry;
    return nullptr;
}

const SceneEntry* SceneCatalogue::find(int build_index) const {
    // The range check comes before the cast, which would turn -1 into a huge index.
    if (build_index < 0 || build_index >= static_cast<int>(entries_.size())) return nullptr;
    return &entries_[static_cast<std::size_t>(build_index)];
}

}  // namespace splitrace::platform
