// Audio sources keep their state headless: what plays, from where, and what a pause then a play in
// one frame does (the countdown does that every frame after the start).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/audio_clip.h"
#include "platform/audio_source.h"
#include "platform/clock.h"
#include "support/headless_scene.h"

namespace splitrace::platform {
namespace {

// A clip made from a generator costs nothing until it is read, then is made once, whoever reads it
// and from whichever thread (the audio device reads on its own).
TEST(AudioClip, AGeneratedClipIsMadeOnceWhenFirstReadAtTheLengthItWasGiven) {
    std::atomic<int> made = 0;
    const AudioClip clip("Tone", 1000, 1500, [&made](std::vector<float>& samples) {
        ++made;
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = i % 2 ? 0.5f : -0.5f;
        samples.push_back(1.0f);  // a generator that overruns still leaves the clip its length
    });
    EXPECT_EQ(clip.size(), 1500u);
    EXPECT_FLOAT_EQ(clip.seconds(), 1.5f);
    EXPECT_EQ(made, 0) << "nothing made before it is read";

    std::vector<std::thread> readers;
    std::atomic<std::size_t> seen = 0;
    for (int i = 0; i < 4; ++i) readers.emplace_back([&] { seen += clip.samples().size(); });
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(seen, 4u * 1500u);
    EXPECT_FLOAT_EQ(clip.samples()[1], 0.5f);
    EXPECT_EQ(made, 1);

    const AudioClip given("Given", 8000, std::vector<float>(800, 0.25f));
    EXPECT_EQ(given.size(), 800u);
    EXPECT_FLOAT_EQ(given.seconds(), 0.1f);
    EXPECT_FLOAT_EQ(given.samples().back(), 0.25f);
}

TEST(AudioSource, PauseThenPlayCarriesOnWhileStopThenPlayStartsAgain) {
    testing::HeadlessScene game;
    auto& music = game.add_object("Music").add<AudioSource>();
    music.clip = "race";
    game.run_frames(1);
    EXPECT_FALSE(music.is_playing());
    music.play();
    game.run_frames(50);  // 1 s
    EXPECT_NEAR(music.time(), 1.0f, 1e-4f);

    music.pause();
    music.play();
    EXPECT_TRUE(music.is_playing());
    EXPECT_NEAR(music.time(), 1.0f, 1e-4f);
    music.play();  // already playing: nothing restarts
    EXPECT_NEAR(music.time(), 1.0f, 1e-4f);

    music.pause();
    game.run_frames(50);
    EXPECT_TRUE(music.is_paused());
    EXPECT_NEAR(music.time(), 1.0f, 1e-4f);

    music.stop();
    music.play();
    EXPECT_FLOAT_EQ(music.time(), 0.0f);
}

TEST(AudioSource, PlaysOnRealTimeMutedOrFrozenAndEndsAShortClip) {
    testing::HeadlessScene game;
    auto& music = game.add_object("Music").add<AudioSource>();
    music.play_on_awake = true;
    auto& jingle = game.add_object("Jingle").add<AudioSource>();
    jingle.clip_seconds = 0.5f;
    jingle.loop = false;
    game.run_frames(1);
    EXPECT_TRUE(music.is_playing());

    jingle.play();
    music.mute = true;
    game.clock().set_time_scale(0.0f);  // a frozen result still has music
    game.run_frames(50);
    EXPECT_TRUE(music.is_playing());
    EXPECT_FALSE(music.is_audible());
    EXPECT_NEAR(music.time(), 1.02f, 1e-3f);  // it began in the first frame
    EXPECT_FALSE(jingle.is_playing());
    EXPECT_FLOAT_EQ(jingle.time(), 0.0f);

    music.object().set_active(false);
    EXPECT_FALSE(music.is_playing());
    music.play_one_shot("horn");
    EXPECT_EQ(music.one_shots_played(), 1);
    EXPECT_EQ(music.last_one_shot(), "horn");
}

}  // namespace
}  // namespace splitrace::platform
