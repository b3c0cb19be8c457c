// The ghost's stored form: what goes in comes out within its quantization, a long lap stays under
// the cap, and text that is not an intact ghost of this track is refused with a reason.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "race/GhostLap.h"

namespace splitrace::race {
namespace {

using platform::Vec3;

// A car going round a circle of 150 m, a sample every step.
GhostLap circle_lap(int steps) {
    // The order matters: reserve, then one record for each step from 0 up, then finish with the
    // lap's length and closing pose.
    GhostLap lap;
    lap.reserve();
    lap.car = 7;
    // The angle runs from 0 to a full turn over the lap, so pose(0) and pose(steps) are the same
    // place, (150, 2, 0). Height and tilt vary too, so no stored part of a pose goes untested.
    const auto pose = [steps](int i) {
        const float a = 6.2831853f * float(i) / float(steps);
        return GhostPose{Vec3(150.0f * std::cos(a), 2.0f + std::sin(3 * a), 150.0f * std::sin(a)),
                         platform::euler_degrees(2.0f * std::sin(a), -a * 57.29578f, 1.0f)};
    };
    for (int i = 0; i < steps; ++i) lap.record(i, pose(i));
    lap.finish(steps, pose(steps));
    return lap;
}

TEST(GhostLap, ComesBackWithinACentimetreAndAFractionOfADegree) {
    const GhostLap lap = circle_lap(1000);
    ASSERT_FALSE(lap.empty());
    // A thousand steps fit under the cap, so every step keeps its own sample and the two laps can
    // be compared index by index.
    EXPECT_EQ(lap.sample_steps, 1);
    const std::string text = lap.encode("track1 1P");
    const auto back = GhostLap::decode(text, "track1 1P");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->car, 7);
    EXPECT_EQ(back->lap_steps, 1000);
    ASSERT_EQ(back->samples.size(), lap.samples.size());
    for (std::size_t i = 0; i < lap.samples.size(); i += 37) {
        SCOPED_TRACE(i);
        EXPECT_LT(glm::distance(back->samples[i].position, lap.samples[i].position), 0.01f);
        // The turn left over between the stored and the original rotation. A quaternion and its
        // negative are the same rotation, so the angle may come out near 360: 359.9 means 0.1 off,
        // hence the smaller of the two below.
        const float turn = glm::degrees(glm::angle(back->samples[i].rotation * glm::inverse(lap.samples[i].rotation)));
        EXPECT_LT(std::min(turn, 360.0f - turn), 0.3f);
    }
    // Between samples, and at the ends.
    EXPECT_LT(glm::distance(back->at_step(500.5f).position, lap.at_step(500.5f).position), 0.01f);
    // Steps outside the lap hold the first or last pose; nothing is extrapolated.
    EXPECT_EQ(back->at_step(-5.0f).position, back->samples.front().position);
    EXPECT_EQ(back->at_step(99999.0f).position, back->samples.back().position);
}

TEST(GhostLap, ALongLapIsThinnedToStayUnderTheCap) {
    const GhostLap lap = circle_lap(30000);  // ten minutes
    ASSERT_FALSE(lap.empty());
    EXPECT_LE(lap.samples.size(), GhostLap::max_samples + 1);
    // One sample kept in 32 makes about 937 of the 30000 steps.
    EXPECT_EQ(lap.sample_steps, 32);
    const std::string text = lap.encode("track1 1P");
    EXPECT_LE(text.size(), GhostLap::max_text_size);
    // Step 1008 is 31.5 samples in, midway between two, where a chord lies furthest inside the
    // circle: under a millimetre here, so the 0.05 mostly allows for rounding. Height is dropped
    // because it rises and falls along the lap.
    const auto back = GhostLap::decode(text, "track1 1P");
    ASSERT_TRUE(back);
    // The path between the thinned samples is still the circle's, within its chords.
    for (float step : {1000.0f, 1008.0f, 17777.0f})
        EXPECT_NEAR(glm::length(Vec3(back->at_step(step).position.x, 0, back->at_step(step).position.z)), 150.0f, 0.05f);
}

TEST(GhostLap, ALapWhoseStartWasMissedIsNoGhost) {
    GhostLap lap;
    lap.reserve();
    // Steps 0 to 4 are never recorded. finish() then leaves the lap empty, and its text is the
    // empty string that decode() refuses as "not a ghost".
    for (int i = 5; i < 100; ++i) lap.record(i, GhostPose{});
    lap.finish(100, GhostPose{});
    EXPECT_TRUE(lap.empty());
    EXPECT_EQ(lap.encode("track1 1P"), "");
}

TEST(GhostLap, RefusesWhatIsNotAnIntactGhostOfThisTrack) {
    const std::string good = circle_lap(200).encode("track1 1P");
    std::string flipped = good;
    // The new character always differs from the old and is still a base64 letter, so the text
    // decodes and it is the damage check that must catch it.
    flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
    const GhostLap empty_lap;
    struct Case { const char* what; std::string text; std::string track; const char* why; };
    // Each text is made to get as far as the check it names. The cut removes eight characters, two
    // whole base64 groups, and the oversized text is all valid letters, so neither is refused
    // merely for its alphabet.
    const Case cases[] = {
        {"empty", "", "track1 1P", "not a ghost"},
        {"words", "hello, world", "track1 1P", "not a ghost"},
        {"not base64", std::string(good.size(), '*'), "track1 1P", "not a ghost"},
        {"another track", good, "track2 1P", "a ghost of another track"},
        {"the other seat mode", good, "track1 2P", "a ghost of another track"},
        {"one byte changed", flipped, "track1 1P", "damaged"},
        {"cut short", good.substr(0, good.size() - 8), "track1 1P", "cut short or damaged"},
        {"too large", std::string(GhostLap::max_text_size + 4, 'A'), "track1 1P", "larger than any ghost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        // The third argument is optional and receives the reason; the other tests leave it out.
        EXPECT_FALSE(GhostLap::decode(c.text, c.track, &why));
        EXPECT_EQ(why, c.why);
    }
}

}  // namespace
}  // namespace splitrace::race
