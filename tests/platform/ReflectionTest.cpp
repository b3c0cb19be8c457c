// Reflection tables: field writes that convert only where no value is lost, and buttons bound to
// operations by name and argument kind, where a wiring mistake fails at once.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "platform/button.h"
#include "platform/canvas.h"
#include "support/headless_scene.h"

namespace splitrace::platform {
namespace {

// Gives the tests an int and a float to write through their fields, plus operations that take
// nothing, an int and a string. `last` is not registered as a field, so of the table's entries
// only Name changes it.
class Gauge : public Component {
public:
    int count = 0;
    float level = 0.0f;
    std::string last;
    void Bump() { ++count; }
    void Add(int n) { count += n; }
    void Name(std::string s) { last = std::move(s); }

    // The table is a function-local static, built on the first call and shared by every Gauge. It
    // holds member pointers rather than an object, which is why a field's `set` is handed the
    // gauge to write to.
    const TypeInfo& type_info() const override {
        static const TypeInfo info = describe<Gauge>("Gauge")
                                         .field("count", &Gauge::count)
                                         .field("level", &Gauge::level)
                                         .operation("Bump", &Gauge::Bump)
                                         .operation("Add", &Gauge::Add)
                                         .operation("Name", &Gauge::Name);
        return info;
    }
};

TEST(Reflection, NumberWritesConvertOnlyWhatFitsWhole) {
    testing::HeadlessScene game;
    Gauge& gauge = game.add_object("Gauge").add<Gauge>();
    const FieldInfo& count = *gauge.type_info().find_field("count");
    const FieldInfo& level = *gauge.type_info().find_field("level");
    struct Case { FieldValue value; bool taken; int count; };
    // The rows run in order on one gauge, so a refused row expects what the last accepted row
    // left: 2.5f is refused and `count` stays at the 4 written by 4.0f. Moving a row changes what
    // its neighbours must expect.
    const Case cases[] = {
        {FieldValue{7}, true, 7},
        {FieldValue{4.0f}, true, 4},
        {FieldValue{2.5f}, false, 4},                                   // no silent truncation
        {FieldValue{3e9f}, false, 4},                                   // past the int range
        {FieldValue{-2147483648.0f}, true, std::numeric_limits<int>::min()},
        {FieldValue{std::numeric_limits<float>::quiet_NaN()}, false, std::numeric_limits<int>::min()},
        {FieldValue{true}, false, std::numeric_limits<int>::min()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(count.set(gauge, c.value), c.taken) << describe_value(c.value);
        // Checked after refusals too, since a `set` that returns false must also leave the field
        // as it was.
        EXPECT_EQ(gauge.count, c.count) << describe_value(c.value);
    }
    EXPECT_TRUE(level.set(gauge, FieldValue{3}));
    EXPECT_FLOAT_EQ(gauge.level, 3.0f);
}

TEST(Reflection, AnEnumTakesOnlyTheNumberOfOneOfItsValues) {
    testing::HeadlessScene game;
    Canvas& canvas = game.add_object("Canvas").add<Canvas>();
    const FieldInfo& rotation = *canvas.type_info().find_field("rotation");
    EXPECT_EQ(rotation.kind, FieldKind::Int);
    EXPECT_TRUE(rotation.set(canvas, FieldValue{1}));
    EXPECT_EQ(canvas.rotation, CanvasRotation::UpsideDown);
    // The field hands the enum back as a plain int; std::get would throw if the variant held
    // another kind.
    EXPECT_EQ(std::get<int>(rotation.get(canvas)), 1);
    // The rotation is already 1 here, so if `true` were converted to 1 the value would not show
    // it; only the returned false does.
    for (const FieldValue& refused : {FieldValue{2}, FieldValue{-1}, FieldValue{0.5f}, FieldValue{true}})
        EXPECT_FALSE(rotation.set(canvas, refused)) << describe_value(refused);
    EXPECT_EQ(canvas.rotation, CanvasRotation::UpsideDown);
    // A float with no fraction is taken: 0.0f becomes 0, which is Upright.
    EXPECT_TRUE(rotation.set(canvas, FieldValue{0.0f}));
    EXPECT_EQ(canvas.rotation, CanvasRotation::Upright);
}

TEST(Reflection, ButtonsCallTheOperationOfTheirArgumentKindAndRefuseAnyOther) {
    testing::HeadlessScene game;
    Gauge& gauge = game.add_object("Gauge").add<Gauge>();
    Button& button = game.add_object("Button").add<Button>();
    game.run_frames(1);

    bind_button(button, gauge, "Add", 5);
    EXPECT_TRUE(button.press());
    EXPECT_EQ(gauge.count, 5);
    // Binds the same button a second time, so the next press must reach Name instead of Add.
    bind_button(button, gauge, "Name", std::string("Track2"));
    EXPECT_TRUE(button.press());
    EXPECT_EQ(gauge.last, "Track2");

    // The throw is expected from the binding itself, with no press needed.
    EXPECT_THROW(bind_button(button, gauge, "Add"), std::logic_error);        // no argument for an int
    EXPECT_THROW(bind_button(button, gauge, "Name", 3), std::logic_error);    // an int for a string
    EXPECT_THROW(bind_button(button, gauge, "Bump", 1), std::logic_error);    // an argument for none
    EXPECT_THROW(bind_button(button, gauge, "Missing"), std::logic_error);
}

TEST(Reflection, AButtonWiredToNothingRefusesThePressAndSaysSoOnce) {
    testing::HeadlessScene game;
    SceneObject& panel = game.add_object("Panel");
    Button& button = panel.add_child("Forgotten").add<Button>("Go");
    game.run_frames(1);
    // Counted after the frame has run, so lines logged during set-up are left out and the press
    // alone must account for the one extra.
    const std::size_t lines = game.log().tail().size();
    EXPECT_FALSE(button.press());
    ASSERT_EQ(game.log().tail().size(), lines + 1);
    // The button is named by its object's path, parent first, and not by its label "Go".
    EXPECT_EQ(game.log().tail().back(), "button Panel/Forgotten has no handler: the press does nothing");
    EXPECT_TRUE(button.can_press()) << "shown and pressable; only the wiring is missing";
}

}  // namespace
}  // namespace splitrace::platform
