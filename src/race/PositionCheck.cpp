#include "race/PositionCheck.h"

#include "platform/collider.h"
#include "platform/scene_object.h"
#include "race/PosDown.h"
#include "race/PosUp.h"

namespace splitrace::race {

int PositionCheck::passes(std::string_view tag) const {
    for (const Racer& r : racers_)
        if (r.tag == tag) return r.passes;
    return 0;
}

PositionCheck::Racer* PositionCheck::racer(std::string_view tag) {
    for (Racer& r : racers_)
        if (r.tag == tag) return &r;
    return nullptr;
}

bool PositionCheck::far_side(const platform::Collider& other) const {
    return object().inverse_transform_point(other.object().position()).z > 0.0f;
}

void PositionCheck::trigger_enter(platform::Collider& other) {
    Racer* car = racer(other.object().tag());
    if (!car || car->inside++ > 0) return;
    car->came_from_far = far_side(other);
}

// Runs before the writers on the same volume hear the exit, so they speak for the new count. Only a
// pass gets a say: a car that backs out, or turns round inside, leaves its label as it was.
void PositionCheck::trigger_exit(platform::Collider& other) {
    Racer* car = racer(other.object().tag());
    if (!car || car->inside == 0 || --car->inside > 0) return;
    const bool to_far = far_side(other);
    const bool passed = to_far && !car->came_from_far;
    if (to_far != car->came_from_far) car->passes += passed ? 1 : -1;
    if (!passed) {
        if (car->tag != "bot") set_writers(car->tag, false, false);
        return;
    }
    bool first = true;
    for (const Racer& r : racers_)
        if (&r != car && r.passes >= car->passes) first = false;
    if (car->tag != "bot") set_writers(car->tag, first, !first);
    // A car that takes the lead has just put every other player behind it, though their cars pass
    // nothing now (one stopped, or the other already over the line): their labels say so at once.
    if (first)
        for (const Racer& r : racers_)
            if (&r != car && r.tag != "bot") show_behind(r.tag);
}

namespace {

bool serves(std::string_view player, const platform::SceneObject* p1, const platform::SceneObject* p2) {
    return player == "player1" ? p1 != nullptr : p2 != nullptr;
}

}  // namespace

// Walks the components in place: a position check fires in the physics step, which allocates nothing.
void PositionCheck::set_writers(std::string_view player, bool up_on, bool down_on) {
    object().for_each_component<PosUp>([&](PosUp& up) {
        if (serves(player, up.P1PosDisplay, up.P2PosDisplay)) up.set_enabled(up_on);
    });
    object().for_each_component<PosDown>([&](PosDown& down) {
        if (serves(player, down.P1PosDisplay, down.P2PosDisplay)) down.set_enabled(down_on);
    });
}

void PositionCheck::show_behind(std::string_view player) {
    object().for_each_component<PosDown>([&](PosDown& down) {
        if (serves(player, down.P1PosDisplay, down.P2PosDisplay))
            show_position(player, down.P1PosDisplay, down.P2PosDisplay, "2nd place");
    });
}

const platform::TypeInfo& PositionCheck::type_info() const {
    static const platform::TypeInfo info = platform::describe<PositionCheck>("PositionCheck");
    return info;
}

}  // namespace splitrace::race
