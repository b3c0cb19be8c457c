// Rendering quality: the project's list of named presets, levels 0 to 5, and the level in force.
// The windowed renderer reads the preset every frame; headless nothing is drawn and the level is
// only remembered. One per engine, found or made by graphics_quality(engine); the level survives
// scene changes. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace splitrace::platform {

class Engine;

enum class ShadowQuality { Off, Hard, Soft };

struct QualityPreset {
    std::string name;               // the caption a drop-down shows for this level
    float resolution_scale = 1.0f;  // fraction of the window's pixels rendered, (0, 1]
    int anti_aliasing = 0;          // multisample count: 0 (off), 2, 4 or 8
    ShadowQuality shadows = ShadowQuality::Off;
    int shadow_map_size = 0;        // texels per side, 0 with shadows off
    float draw_distance = 300.0f;   // metres to the far clipping plane
};

// Levels 0 to 5, cheapest first.
const std::vector<QualityPreset>& quality_presets();

class GraphicsQuality {
public:
    static constexpr int default_level = 2;

    int level() const { return level_; }
    const QualityPreset& preset() const { return quality_presets()[static_cast<std::size_t>(level_)]; }
    // A level outside the list (a stale or edited setting) keeps the current one; false then.
    bool set_level(int level);

private:
    int level_ = default_level;
};

// The engine's quality setting, added the first time anything asks for it.
GraphicsQuality& graphics_quality(Engine& engine);

}  // namespace splitrace::platform
