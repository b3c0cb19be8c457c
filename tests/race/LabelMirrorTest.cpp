// A label that shows another label's text: the other half's copy of the countdown.
#include <gtest/gtest.h>

#include "platform/scene_object.h"
#include "platform/text_label.h"
#include "race/LabelMirror.h"
#include "support/headless_scene.h"

namespace splitrace::race {
namespace {

using platform::SceneObject;
using platform::TextLabel;

// Writes a count into a label in its frame tick, as the countdown does.
class Counter : public platform::Component {
public:
    // Set once the counter is part of the scene, so a tick has to cope with null.
    TextLabel* label = nullptr;
    int next = 3;

protected:
    // Writes the number before lowering it, so frames give 3, 2, 1, 0 and then go on below zero.
    void frame_tick() override {
        if (label) label->text = std::to_string(next--);
    }
};

// The mirror is added before the counter that writes its source. Reading the source's text in the
// same frame therefore cannot depend on the counter having been added first.
struct Mirrored {
    splitrace::testing::HeadlessScene game;
    TextLabel& source = game.add_object("CountdownLabel").add<TextLabel>("3");
    // Hiding this parent takes the copy and its mirror out of play together, while the source and
    // the counter carry on.
    SceneObject& copy_holder = game.add_object("CountTextCopy");
    SceneObject& copy_object = copy_holder.add_child("CountdownLabel");
    TextLabel& copy = copy_object.add<TextLabel>("3");
    LabelMirror& mirror = copy_object.add<LabelMirror>();
    Counter& counter = game.add_object("Countdown").add<Counter>();
    Mirrored() {
        mirror.Source = &source;
        counter.label = &source;
    }
};

TEST(LabelMirror, ReadsWhatTheSourceWasGivenInTheSameFrame) {
    Mirrored m;
    for (const char* expected : {"3", "2", "1"}) {
        m.game.run_frames(1);
        EXPECT_EQ(m.source.text, expected);
        EXPECT_EQ(m.copy.text, expected);
    }
}

TEST(LabelMirror, ShownAgainItReadsTheSourceAtOnceNotWhatItHeldWhenHidden) {
    Mirrored m;
    m.game.run_frames(1);
    m.copy_holder.set_active(false);
    // The source goes through 2, 1 and 0 in these frames, while the copy still holds the 3 from
    // before it was hidden.
    m.game.run_frames(3);
    EXPECT_EQ(m.copy.text, "3") << "hidden, it is not written";
    m.counter.set_enabled(false);
    m.copy_holder.set_active(true);
    // No frame runs between showing the copy and this check, so the mirror has to read its source
    // at the moment it becomes active.
    EXPECT_EQ(m.copy.text, "0") << "the source's text from the moment it shows";
}

TEST(LabelMirror, WithoutASourceTheLabelKeepsItsText) {
    splitrace::testing::HeadlessScene game;
    SceneObject& o = game.add_object("Label");
    TextLabel& label = o.add<TextLabel>("GO");
    // With Source left null, the mirror must leave the text alone and not blank it.
    o.add<LabelMirror>();
    game.run_frames(2);
    EXPECT_EQ(label.text, "GO");
}

}  // namespace
}  // namespace splitrace::race
