// Objects kept shown in step with others: a copy follows its original in the frame the original
// changed, and with Inverted a group is hidden while any of several leaders is shown.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/scene_object.h"
#include "race/ActiveFollower.h"
#include "support/headless_scene.h"

namespace splitrace::race {
namespace {

using platform::SceneObject;

// Shows or hides an object in its frame tick, as the finish line and the countdown do.
class Switcher : public platform::Component {
public:
    SceneObject* target = nullptr;
    bool show = true;

protected:
    void frame_tick() override {
        if (target) target->set_active(show);
    }
};

TEST(ActiveFollower, ACopyFollowsItsOriginalInTheSameFrameEvenWhileTheGameIsFrozen) {
    splitrace::testing::HeadlessScene game;
    SceneObject& original = game.add_object("Panel");
    SceneObject& copy = game.add_object("PanelCopy");
    original.set_active(false);
    auto& follower = game.add_object("UI").add<ActiveFollower>();
    follower.Leaders = {&original};
    follower.Followers = {&copy};
    auto& switcher = game.add_object("Switcher").add<Switcher>();
    game.run_frames(1);
    EXPECT_FALSE(copy.active_self()) << "starts as its original stands";

    game.clock().set_time_scale(0.0f);  // a result stands frozen
    switcher.target = &original;
    game.run_frames(1);
    EXPECT_TRUE(original.active_self());
    EXPECT_TRUE(copy.active_self()) << "shown in the frame its original was";

    switcher.show = false;
    game.run_frames(1);
    EXPECT_FALSE(copy.active_self()) << "and hidden with it";
}

TEST(ActiveFollower, InvertedHidesEveryFollowerWhileAnyLeaderIsShown) {
    struct Case {
        const char* what;
        bool first, second;     // the leaders' own flags
        bool parent_active;     // the second leader's parent
        bool followers_shown;
    };
    const Case cases[] = {
        {"no leader shown", false, false, true, true},
        {"the first shown", true, false, true, false},
        {"the second shown", false, true, true, false},
        {"both shown", true, true, true, false},
        {"the second set active under a hidden parent", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        splitrace::testing::HeadlessScene game;
        SceneObject& first = game.add_object("P1WonPanel");
        SceneObject& holder = game.add_object("Half");
        SceneObject& second = holder.add_child("P2WonPanel");
        SceneObject& seat1 = game.add_object("Player1Driving");
        SceneObject& seat2 = game.add_object("Player2Driving");
        // Something inside a follower that others switch (the countdown's pedals) is left alone.
        SceneObject& pedals = seat1.add_child("Player1Vertical");
        pedals.set_active(false);
        auto& follower = game.add_object("UI").add<ActiveFollower>();
        follower.Leaders = {&first, nullptr, &second};
        follower.Followers = {&seat1, nullptr, &seat2};
        follower.Inverted = true;
        first.set_active(c.first);
        second.set_active(c.second);
        holder.set_active(c.parent_active);
        game.run_frames(1);
        EXPECT_EQ(seat1.active_self(), c.followers_shown);
        EXPECT_EQ(seat2.active_self(), c.followers_shown);
        EXPECT_FALSE(pedals.active_self());
    }
}

TEST(ActiveFollower, WithNothingSetItDoesNothing) {
    splitrace::testing::HeadlessScene game;
    SceneObject& alone = game.add_object("Alone");
    game.add_object("UI").add<ActiveFollower>().Leaders = {&alone};
    game.run_frames(2);
    EXPECT_TRUE(alone.active_self());
}

}  // namespace
}  // namespace splitrace::race
