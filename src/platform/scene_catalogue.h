// The scene catalogue: every scene the game can open, by build index and by name, with the builder
// that makes it. Build indices follow the order scenes are added: the loading scene first (0), the
// menu second (1), then the race scenes. Filled once at start-up and handed to the scene loader.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene_build.h"

namespace splitrace::platform {

class Engine;
struct SceneEntry;

// Makes a fresh build of the entry's scene; the scene it gives must carry the entry's name and
// build index. May throw for a scene that cannot be built.
using SceneBuilder = std::function<std::unique_ptr<SceneBuild>(Engine&, const SceneEntry&)>;

struct SceneEntry {
    std::string name;
    int build_index = -1;
    SceneBuilder builder;
};

class SceneCatalogue {
public:
    static constexpr int loading_scene = 0;
    static constexpr int menu_scene = 1;

    // Adds a scene under the next build index and returns that index. A name added twice is a
    // wiring mistake and throws std::logic_error.
    int add(std::string name, SceneBuilder builder);

    const SceneEntry* find(std::string_view name) const;
    const SceneEntry* find(int build_index) const;
    const std::vector<SceneEntry>& entries() const { return entries_; }

private:
    std::vector<SceneEntry> entries_;
};

}  // namespace splitrace::platform
