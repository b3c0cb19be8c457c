// The frame loop: hook order, activation, time scale and waiting routines.
#include <gtest/gtest.h>

#include <functional>

#include "platform/clock.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/physics_world.h"
#include "platform/rigid_body.h"
#include "platform/routine.h"
#include "platform/settings_store.h"
#include "support/headless_scene.h"

namespace splitrace::platform {
namespace {

// Steps a headless scene frame by frame and compares what its components heard with the expected
// order. Recorders append a line for each hook to this one journal, so calls on different objects
// show up as a single sequence, while other components act from inside a hook to disturb the loop
// as it runs. The journal outlives a test, so the fixture empties it before each one, and tests
// clear it again to drop the lines of their own setup. The last tests look at the scene and the
// engine's services instead of the journal.
std::vector<std::string> journal;

// Each hook becomes one line, the recorder's name and then the event, so recorders on several
// objects can be told apart in the shared journal.
class Recorder : public Component {
public:
    explicit Recorder(std::string name) : name_(std::move(name)) {}

protected:
    void wake() override { note("wake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void on_disable() override { note("disable"); }
    void physics_tick() override { note("physics"); }
    void frame_tick() override { note("frame"); }
    void late_frame_tick() override { note("late"); }
    void trigger_enter(Collider& other) override { note("enter " + other.object().name()); }
    void trigger_exit(Collider& other) override { note("exit " + other.object().name()); }
    void collision_enter(const Collision& c) override { note("hit " + c.object->name()); }

private:
    void note(const std::string& what) { journal.push_back(name_ + " " + what); }
    std::string name_;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    testing::HeadlessScene game;
};

TEST_F(EngineTest, HooksRunInTheDocumentedOrder) {
    game.add_object("A").add<Recorder>("a");
    // At 0.02 s a frame holds exactly one physics step, so each frame gives one physics line ahead
    // of its frame and late lines. Waking, enabling and starting happen once, before the first of
    // them.
    game.run_frames(2, 0.02f);
    const std::vector<std::string> expected = {"a wake", "a enable", "a start", "a physics", "a frame",
                                               "a late",  "a physics", "a frame",  "a late"};
    EXPECT_EQ(journal, expected);
}

TEST_F(EngineTest, InactiveObjectsWaitAndDisableIsHeard) {
    auto& parent = game.add_object("Parent");
    // The parent is switched off before the child exists, so the recorder is held back by its
    // parent alone; the child itself is never switched off.
    parent.set_active(false);
    parent.add_child("Child").add<Recorder>("c");
    game.run_frames(3);
    EXPECT_TRUE(journal.empty());
    parent.set_active(true);  // between frames: woken at once, started at the next sync point
    EXPECT_EQ(journal, (std::vector<std::string>{"c wake", "c enable"}));
    game.run_frames(1);
    parent.set_active(false);
    // The line is there before another frame runs, so switching off the parent tells the child's
    // components within the call.
    EXPECT_EQ(journal.back(), "c disable");
    const auto frames = journal.size();
    game.run_frames(2);
    EXPECT_EQ(journal.size(), frames);
}

// Switches other objects in its frame tick, as a car enabler does with the cars of its holder.
class Switcher : public Component {
public:
    // Tests replace this between frames. It has to hold something callable before the first frame,
    // since calling an empty std::function throws.
    std::function<void()> on_frame;

protected:
    void frame_tick() override {
        journal.push_back("switch");
        on_frame();
    }
};

TEST_F(EngineTest, ComponentsSwitchedInATickPassTickInTheOrderAdded) {
    auto& early = game.add_object("Early");
    early.add<Recorder>("early");
    auto& switcher = game.add_object("Switcher").add<Switcher>();
    auto& late = game.add_object("Late");
    late.add<Recorder>("late");
    auto& later = game.add_object("Later");
    later.add<Recorder>("later");
    switcher.on_frame = [] {};
    game.run_frames(1);

    // Switched off and on before its turn, after it: on, then off and on again before the next.
    switcher.on_frame = [&] {
        // The early object has had its turn in this pass, so coming back on must not give it a
        // second one. The later object is still to come and ticks once, and the late one stays off
        // and misses the pass.
        early.set_active(false);
        early.set_active(true);
        later.set_active(false);
        later.set_active(true);
        late.set_active(false);
    };
    journal.clear();
    game.run_frames(1);
    // Switching also writes disable and enable lines, and the physics and late hooks write theirs.
    // Keeping just the frame ticks and the switch leaves the order of the one pass under test.
    const std::vector<std::string> frame = [] {
        std::vector<std::string> only;
        for (const std::string& line : journal)
            if (line.ends_with(" frame") || line == "switch") only.push_back(line);
        return only;
    }();
    EXPECT_EQ(frame, (std::vector<std::string>{"early frame", "switch", "later frame"}));

    switcher.on_frame = [&] { late.set_active(true); };
    journal.clear();
    game.run_frames(1);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "late frame"), journal.end())
        << "switched back on after the switcher, it ticks in the same pass";
}

TEST_F(EngineTest, TimeScaleZeroRunsFrameTicksOnly) {
    game.add_object("A").add<Recorder>("a");
    // One ordinary frame gets waking, enabling and starting out of the way, so that after the
    // clear only the repeating hooks are left to compare.
    game.run_frames(1);
    journal.clear();
    game.clock().set_time_scale(0.0f);
    game.run_frames(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"a frame", "a late", "a frame", "a late", "a frame", "a late"}));
    EXPECT_FLOAT_EQ(game.clock().delta_time(), 0.0f);
}

TEST_F(EngineTest, PhysicsStepsFollowScaledTimeWithACap) {
    game.add_object("A").add<Recorder>("a");
    // Counts the steps since the journal was last cleared, so each part of the test starts from
    // zero in the same scene.
    const auto physics_ticks = [] {
        return std::count(journal.begin(), journal.end(), "a physics");
    };
    game.run_frames(1, 0.1f);  // five steps of 0.02
    EXPECT_EQ(physics_ticks(), 5);
    journal.clear();
    game.clock().set_time_scale(0.5f);
    // Four frames of 0.02 s at half speed add 0.01 s each, so a step falls due on every second
    // frame.
    game.run_frames(4, 0.02f);  // 0.04 s of game time
    EXPECT_EQ(physics_ticks(), 2);
    journal.clear();
    game.clock().set_time_scale(1.0f);
    game.run_frames(1, 5.0f);  // a stall drops time rather than running 250 steps
    EXPECT_EQ(physics_ticks(), Clock::max_steps_per_frame);
}

// Suspends twice, first for game time and then for a frame. The seconds are taken by value, so the
// coroutine keeps its own copy while it is suspended.
Routine wait_then_note(double seconds) {
    co_await wait_seconds(seconds);
    journal.push_back("waited");
    co_await next_frame();
    journal.push_back("next frame");
}

class Starter : public Component {
protected:
    void start() override { start_routine(wait_then_note(0.1)); }
};

TEST_F(EngineTest, RoutinesWaitGameTimeAndEndWithTheirObject) {
    auto& o = game.add_object("A");
    o.add<Starter>();
    game.clock().set_time_scale(0.0f);
    game.run_frames(20);
    EXPECT_TRUE(journal.empty());  // frozen game time never reaches the wait's end
    game.clock().set_time_scale(1.0f);
    // The wait has to end in the last of these frames; had it ended sooner, the line after
    // next_frame would be in the journal too.
    game.run_frames(5);
    EXPECT_EQ(journal, (std::vector<std::string>{"waited"}));
    // The routine is now suspended at next_frame. Three more frames would resume it if it had
    // outlived the switching off of its object.
    o.set_active(false);
    game.run_frames(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"waited"}));
}

TEST_F(EngineTest, TriggerAndCollisionEventsReachBothObjects) {
    auto& ground = game.add_object("Ground");
    // The box is 1 high and centred at -0.5, which puts its top at y = 0; a crate with sides of 1
    // therefore rests with its centre at 0.5, as checked at the end.
    ground.set_position(Vec3(0.0f, -0.5f, 0.0f));
    ground.add<Collider>().set_box(Vec3(20.0f, 1.0f, 20.0f));
    ground.add<Recorder>("ground");
    auto& gate = game.add_object("Gate");
    gate.set_position(Vec3(0.0f, 2.0f, 0.0f));
    // The gate fills y from 1.9 to 2.1 and the crate's underside starts at 3.5, so the crate
    // begins clear of it and passes right through on the way down.
    gate.add<Collider>().set_box(Vec3(4.0f, 0.2f, 4.0f)).set_trigger(true);
    gate.add<Recorder>("gate");
    auto& crate = game.add_object("Crate");
    crate.set_position(Vec3(0.0f, 4.0f, 0.0f));
    crate.add<Collider>().set_box(Vec3(1.0f));
    crate.add<RigidBody>();
    crate.add<Recorder>("crate");
    game.run_seconds(2.0f);
    const auto has = [](const std::string& line) { return std::find(journal.begin(), journal.end(), line) != journal.end(); };
    EXPECT_TRUE(has("gate enter Crate"));
    EXPECT_TRUE(has("crate enter Gate"));
    EXPECT_TRUE(has("gate exit Crate"));
    EXPECT_TRUE(has("crate hit Ground"));
    EXPECT_TRUE(has("ground hit Crate"));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "crate hit Ground"), 1);  // a resting box hits once
    EXPECT_NEAR(crate.position().y, 0.5f, 0.05f);  // the body's pose came back to the object
}

// Runs a callback from on_disable, so a test can do something awkward at that moment.
class OnDisable : public Component {
public:
    explicit OnDisable(std::function<void()> act) : act_(std::move(act)) {}

protected:
    void on_disable() override { act_(); }

private:
    std::function<void()> act_;
};

TEST_F(EngineTest, AHookThatDestroysPartOfAnotherDoomedObjectFreesItOnce) {
    auto& a = game.add_object("A");
    auto& b = game.add_object("B");
    // Leaf hangs under B and not under A, so it is asked to go twice: by A's hook and together
    // with its parent.
    auto& leaf = b.add_child("Leaf");
    a.add<OnDisable>([&leaf] { leaf.destroy(); });
    game.run_frames(1);
    a.destroy();
    b.destroy();  // Leaf goes with B, after A's hook has queued it on its own
    game.run_frames(2);
    EXPECT_EQ(game.scene().find("A"), nullptr);
    EXPECT_EQ(game.scene().find("Leaf"), nullptr);
}

// Opens another scene at once, then looks at where it stands, as an operation that goes on after
// asking for the scene would.
class SceneChanger : public Component {
public:
    bool still_in_own_scene = false;
    // Writes to its own member after asking for the new scene, so the component must still exist
    // by then. That holds only while the engine puts off the change until its caller has finished.
    void Leave() {
        engine().open_scene(engine().make_scene("Elsewhere"));
        still_in_own_scene = engine().scene() == &scene();
    }
};

TEST_F(EngineTest, ASceneOpenedFromBetweenFramesWaitsUntilTheWorkIsDone) {
    auto& changer = game.add_object("Changer").add<SceneChanger>();
    game.run_frames(1);
    // The answer is copied out to a local because the changer belongs to the old scene, and its
    // reference must not be used once the new scene has taken over.
    bool in_own_scene = false;
    game.engine().run_between_frames([&] {
        changer.Leave();
        in_own_scene = changer.still_in_own_scene;  // the changer still stands here
    });
    EXPECT_TRUE(in_own_scene);
    // No frame has run since, so the change of scene is complete by the time run_between_frames
    // returns.
    EXPECT_EQ(game.engine().scene()->name(), "Elsewhere");
}

TEST_F(EngineTest, ASecondServiceOfOneTypeIsAnErrorAndTheFirstStays) {
    struct Counter : EngineService {
        int frames = 0;
        void begin_frame(Engine&) override { ++frames; }
    };
    // The engine takes ownership through the unique_ptr, and the reference returned is the way to
    // reach the counter afterwards.
    Counter& first = game.engine().add_service(std::make_unique<Counter>());
    EXPECT_THROW(game.engine().add_service(std::make_unique<Counter>()), std::logic_error);
    EXPECT_EQ(game.engine().service<Counter>(), &first);
    game.run_frames(2);
    // Two frames give exactly two calls, so the refused second service neither replaced the first
    // nor caused it to be called twice.
    EXPECT_EQ(first.frames, 2);
}

// A window that stops listening to the screen as it goes looks the screen up from its destructor:
// the services go last first, each leaving the table as it goes.
TEST(EngineServices, OneThatLooksAnotherUpAsItGoesFindsOnlyThoseAddedBeforeIt) {
    struct First {};
    struct Second {};
    struct Looker {
        explicit Looker(Engine& e) : engine(e) {}
        ~Looker() {
            journal.push_back(std::string("first ") + (engine.service<First>() ? "found" : "gone"));
            journal.push_back(std::string("second ") + (engine.service<Second>() ? "found" : "gone"));
            journal.push_back(std::string("itself ") + (engine.service<Looker>() ? "found" : "gone"));
        }
        Engine& engine;
    };
    journal.clear();
    {
        Engine engine(open_memory_settings_store(), 1);
        engine.add_service(std::make_unique<First>());
        engine.add_service(std::make_unique<Looker>(engine));
        engine.add_service(std::make_unique<Second>());
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"first found", "second gone", "itself gone"}));
}

}  // namespace
}  // namespace splitrace::platform
