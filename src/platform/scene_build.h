// A scene built a slice at a time, so that a background load spreads the work over frames and its
// progress bar moves. The scene catalogue makes one per open; opening at once runs every slice in a
// row. Owned by the scene loader while it runs. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace splitrace::platform {

class Scene;

class SceneBuild {
public:
    virtual ~SceneBuild() = default;
    // Does the next slice of the work; true once the scene is whole (and on every call after). A
    // slice that cannot be done (broken data) throws; the loader reports it and gives up the build.
    virtual bool step() = 0;
    // Fraction of the work done, in [0, 1].
    virtual float progress() const = 0;
    // The finished scene, once step() has returned true; null before that or when already taken.
    virtual std::unique_ptr<Scene> take() = 0;
};

// The common form: a scene made up front and a list of pieces of work, one piece per step.
class StagedSceneBuild : public SceneBuild {
public:
    using Work = std::function<void(Scene&)>;

    explicit StagedSceneBuild(std::unique_ptr<Scene> scene);

    // Adds a piece of work; `weight` is its share of the progress, in any positive unit (a piece
    // that takes twice as long should weigh twice as much).
    StagedSceneBuild& stage(Work work, float weight = 1.0f);

    bool step() override;
    float progress() const override;
    std::unique_ptr<Scene> take() override;

private:
    struct Stage {
        Work work;
        float weight;
    };
    std::unique_ptr<Scene> scene_;
    std::vector<Stage> stages_;
    std::size_t next_ = 0;
    float total_weight_ = 0.0f;
    float done_weight_ = 0.0f;
};

}  // namespace splitrace::platform
