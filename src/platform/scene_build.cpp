/*
 * Runs a list of work pieces on one scene, one piece per step() call, and hands the scene over
 * through take() once the last has run. Stages must be added before stepping ends.
 */
#include "platform/scene_build.h"

#include <algorithm>

#include "platform/check.h"
#include "platform/scene.h"

namespace splitrace::platform {

StagedSceneBuild::StagedSceneBuild(std::unique_ptr<Scene> scene) : scene_(std::move(scene)) {
    SPLITRACE_CHECK(scene_, "a staged build needs a scene to build");
}

StagedSceneBuild& StagedSceneBuild::stage(Work work, float weight) {
    weight = std::max(weight, 0.0f);
    stages_.push_back({std::move(work), weight});
    total_weight_ += weight;
    return *this;
}

bool StagedSceneBuild::step() {
    if (next_ < stages_.size()) {
        Stage& stage = stages_[next_];
        if (stage.work && scene_) stage.work(*scene_);
        // Counted only after the work returns, so a piece that throws adds no progress.
        done_weight_ += stage.weight;
        ++next_;
    }
    return next_ >= stages_.size();
}

float StagedSceneBuild::progress() const {
    if (next_ >= stages_.size()) return 1.0f;
    // With weights 1 and 3, progress is 0.25 after the first piece.
    return total_weight_ > 0.0f ? std::clamp(done_weight_ / total_weight_, 0.0f, 1.0f) : 0.0f;
}

std::unique_ptr<Scene> StagedSceneBuild::take() {
    if (next_ < stages_.size()) return nullptr;
    return std::move(scene_);
}

}  // namespace splitrace::platform
