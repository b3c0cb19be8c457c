// The contracts run in the builds the tests are made in: a broken one stops the program with its
// sentence instead of leaving the scene tree corrupt.
#include <gtest/gtest.h>

#include <memory>

#include "platform/check.h"
#include "platform/scene_build.h"
#include "support/headless_scene.h"

namespace splitrace::platform {
namespace {

class Checks : public ::testing::Test {
protected:
    void SetUp() override {
#if !SPLITRACE_CHECKS
        GTEST_SKIP() << "checks are compiled out of this build";
#endif
        // The engine's workers may be running: the child re-runs the test up to the death instead of
        // forking mid-thread.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(Checks, AFalseConditionStopsTheProgramWithItsSentence) {
    int evaluated = 0;
    SPLITRACE_CHECK(++evaluated == 1, "never seen");
    EXPECT_EQ(evaluated, 1) << "a check's condition runs once";
    EXPECT_DEATH(SPLITRACE_CHECK(evaluated == 2, "the count went wrong"),
                 "check failed at .*CheckTest.cpp:[0-9]+: the count went wrong \\(evaluated == 2\\)");
}

TEST_F(Checks, SceneTreeContractsFire) {
    testing::HeadlessScene scene;
    SceneObject& car = scene.add_object("Car");
    SceneObject& wheel = car.add_child("Wheel");
    SceneObject& hub = wheel.add_child("Hub");
    EXPECT_DEATH(car.set_parent(&hub), "an object cannot become its own descendant");
    EXPECT_DEATH(car.set_parent(&car), "an object cannot become its own descendant");

    auto other = scene.engine().make_scene("Other");
    SceneObject& stranger = other->add_object("Stranger");
    EXPECT_DEATH(car.set_parent(&stranger), "an object cannot take a parent from another scene");

    EXPECT_DEATH(StagedSceneBuild(nullptr), "a staged build needs a scene to build");

    hub.set_parent(nullptr);  // a legal move still works
    EXPECT_EQ(hub.parent(), nullptr);
}

}  // namespace
}  // namespace splitrace::platform
