// The windowed game's sound, recorded by SDL's disk audio driver: the countdown's beeps, the engine
// note rising with the revs, no music while the race's music is muted, and the track's ambient
// clips over muted music but not from a muted source. A recording keeps the game's clock, so the
// runs play flat out, side by side, and the sound still keeps time.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <initializer_list>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "windowed/windowed_run.h"

namespace splitrace {
namespace {

using testing::read_file;
using testing::WindowedRunTest;
namespace fs = std::filesystem;

// --- the sound

std::vector<float> read_samples(const fs::path& file) {
    const std::string bytes = read_file(file);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

constexpr int rate = 44100;

// The strength of one frequency over a stretch of samples (Goertzel), normalised to the stretch.
double tone(const std::vector<float>& s, std::size_t from, std::size_t count, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / rate, k = 2.0 * std::cos(w);
    double a = 0.0, b = 0.0;
    for (std::size_t i = from; i < from + count && i < s.size(); ++i) {
        const double c = s[i] + k * a - b;
        b = a;
        a = c;
    }
    return std::sqrt(std::max(0.0, a * a + b * b - k * a * b)) / double(count);
}

// The fundamental of a stretch, 25 to 250 Hz (the firing rate from idle to past the redline, two
// firings a turn; a search above it finds harmonics of the pops): the first lag at which the
// stretch nearly repeats (YIN's cumulative mean normalised difference under a threshold, at its
// dip), else the lag where it repeats best. A note rich in harmonics around a resonance does not repeat at the resonance's
// period, only at the firing's, so this finds the firing rate and not a harmonic of it.
double pitch(const std::vector<float>& s, std::size_t from, std::size_t count) {
    const int shortest = rate / 250, longest = rate / 25;
    const std::size_t n = count > std::size_t(longest) ? count - std::size_t(longest) : 0;
    if (n == 0 || from + count > s.size()) return 0.0;
    std::vector<double> d(std::size_t(longest) + 1, 0.0);
    for (int lag = 1; lag <= longest; ++lag)
        for (std::size_t i = from; i < from + n; ++i) {
            const double e = double(s[i]) - s[i + std::size_t(lag)];
            d[std::size_t(lag)] += e * e;
        }
    std::vector<double> normalised(d.size(), 1.0);
    double running = 0.0;
    for (int lag = 1; lag <= longest; ++lag) {
        running += d[std::size_t(lag)];
        normalised[std::size_t(lag)] = running > 0.0 ? d[std::size_t(lag)] * lag / running : 1.0;
    }
    int best = shortest;
    for (int lag = shortest; lag < longest; ++lag) {
        if (normalised[std::size_t(lag)] < 0.15) {
            while (lag + 1 < longest && normalised[std::size_t(lag) + 1] < normalised[std::size_t(lag)]) ++lag;
            return double(rate) / lag;
        }
        if (normalised[std::size_t(lag)] < normalised[std::size_t(best)]) best = lag;
    }
    return double(rate) / best;
}

// The share of a stretch's energy above `hz`: its spectrum in 10 Hz bins to 8 kHz, by Goertzel.
double share_above(const std::vector<float>& s, std::size_t from, double hz) {
    const std::size_t n = rate / 10;
    double above = 0.0, all = 0.0;
    for (double f = 10.0; f <= 8000.0; f += 10.0) {
        const double power = std::pow(tone(s, from, n, f), 2.0);
        all += power;
        if (f > hz) above += power;
    }
    return all > 0.0 ? above / all : 0.0;
}

// The music's lead notes, strongest over two seconds from `from`.
double music(const std::vector<float>& s, double from) {
    double strongest = 0.0;
    for (double t = from; t < from + 2.0; t += 0.1)
        for (double hz : {1046.5, 1318.5, 1568.0}) strongest = std::max(strongest, tone(s, std::size_t(t * rate), rate / 10, hz));
    return strongest;
}

// Runs that record their sound through SDL's disk driver.
class DiskAudioTest : public WindowedRunTest {
protected:
    // Starts a run recording to a file of its own, written as fast as the game plays (the driver's
    // own wait is for a listener there is not); no picture is read, so the window is a small one.
    Started record(const fs::path& script_file, const std::string& tag) {
        return start(game(script_file, tag, {"--no-vsync", "--window-size", "160x90"}),
                     {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0",
                      "SDL_DISKAUDIOFILE=" + (work_ / (tag + ".raw")).string()},
                     tag);
    }
    // Starts recording a run of the script made of `steps` with each placeholder filled, once.
    Started record_steps(const std::string& tag, std::string steps,
                         std::initializer_list<std::pair<std::string_view, std::string_view>> fill) {
        for (const auto& [placeholder, text] : fill) steps.replace(steps.find(placeholder), placeholder.size(), text);
        return record(script(tag + ".json", "{\"steps\": [" + steps + "]}"), tag);
    }
    // Waits for a run that record() started and reads what it recorded.
    std::vector<float> recorded(const Started& started, const std::string& tag) {
        const Run r = finish(started);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return read_samples(work_ / (tag + ".raw"));
    }
};

TEST_F(DiskAudioTest, TheDiskAudioDriverHearsTheCountdownTheEngineRevAndNoMusicWhileMuted) {
    // A one-player race: the countdown, then full throttle in first gears. The race's music
    // setting is its options toggle.
    const std::string race = R"(
        {"keys": {"Graphics": 0}},
        {"until": {"scene": 1}, "timeout": 5},
        {"keys": {"PlayerCount": "1", "SelectedCar": 3}},
        {"call": "TrackSelectorP1.Track1"},
        {"until": {"scene": "Track1P1"}, "timeout": 10},
        MUTE
        {"until": {"active": {"Player1Vertical": true}}, "timeout": 5},
        {"axes": {"Vertical": 1}},
        {"run": 4})";
    const std::string mute = R"({"press": "P1PauseButton"}, {"press": "P1OptionsButton"}, {"press": "P1MusicToggle"},
        {"press": "P1OptionsBackButton"}, {"press": "P1ResumeButton"},)";
    const Started muted_run = record_steps("muted", race, {{"MUTE", mute}});
    const Started playing_run = record_steps("playing", race, {{"MUTE", ""}});
    const std::vector<float> muted = recorded(muted_run, "muted");
    const std::vector<float> playing = recorded(playing_run, "playing");
    ASSERT_GT(muted.size(), std::size_t(rate) * 5);

    const std::size_t window = rate / 50;  // 20 ms
    // The beeps: runs of windows loud at 880 Hz; the go: 1760 Hz after them.
    std::vector<double> beeps;
    double go = -1.0;
    bool in_beep = false;
    for (std::size_t at = 0; at + window < muted.size(); at += window) {
        const bool beep = tone(muted, at, window, 880.0) > 0.02;
        if (beep && !in_beep) beeps.push_back(double(at) / rate);
        in_beep = beep;
        if (go < 0.0 && !beeps.empty() && tone(muted, at, window, 1760.0) > 0.02) go = double(at) / rate;
    }
    // A second of game time apart, to a buffer of the mixer's (23 ms) and a frame: the recording
    // keeps the game's clock however fast the game runs.
    ASSERT_EQ(beeps.size(), 3u) << "three beeps";
    std::cout << "beeps at " << beeps[0] << " s, " << beeps[1] << " s, " << beeps[2] << " s, the go at " << go << " s\n";
    for (double gap : {beeps[1] - beeps[0], beeps[2] - beeps[1], go - beeps[2]}) EXPECT_NEAR(gap, 1.0, 0.05);
    ASSERT_GT(go, beeps[2]);

    // The engine: idling through the countdown, its note rising once the throttle opens.
    // The median of five stretches about the moment: a stretch across a change of gear does not
    // repeat and reads as a harmonic, and where the shifts fall moves with how the mixer's buffers
    // meet the game's frames.
    const auto pitch_at = [&](double seconds) {
        std::vector<double> found;
        for (double dt : {-0.2, -0.1, 0.0, 0.1, 0.2}) found.push_back(pitch(muted, std::size_t((seconds + dt) * rate), rate / 10));
        std::nth_element(found.begin(), found.begin() + 2, found.end());
        return found[2];
    };
    const double idle = pitch_at(beeps[1] + 0.3);
    const double early = pitch_at(go + 1.5), later = pitch_at(go + 3.0);
    std::cout << "engine note: " << idle << " Hz idling, " << early << " Hz and " << later << " Hz on the throttle\n";
    EXPECT_NEAR(idle, 30.0, 6.0) << "900 rpm, two firings a turn";
    // Both well above the idle, not one above the other: the revs climb and fall back at each change
    // of gear, and where a shift falls against the mixer's buffers moves from run to run.
    EXPECT_GT(early, idle * 1.3) << early << " Hz after " << idle << " Hz";
    EXPECT_GT(later, idle * 1.3) << later << " Hz after " << idle << " Hz";
    // Where a phone's speaker plays: most of the note's energy above 300 Hz, idling and revving,
    // between the beeps and after the go (the music is muted).
    const auto share_at = [&](double seconds) { return share_above(muted, std::size_t(seconds * rate), 300.0); };
    const double idle_share = share_at(beeps[1] + 0.3), revving_share = share_at(go + 1.5), high_share = share_at(go + 3.0);
    std::cout << "engine energy above 300 Hz: " << idle_share << " idling, " << revving_share << " and " << high_share
              << " on the throttle\n";
    EXPECT_GT(idle_share, 0.8);
    EXPECT_GT(revving_share, 0.8);
    EXPECT_GT(high_share, 0.8);

    // The music's lead notes: there after the go when it plays, silent when muted.
    EXPECT_LT(music(muted, go + 0.3), 0.002);
    // The unmuted run keeps nearly the same time; its go is found the same way.
    double playing_go = -1.0;
    for (std::size_t at = 0; at + window < playing.size() && playing_go < 0.0; at += window)
        if (tone(playing, at, window, 1760.0) > 0.02) playing_go = double(at) / rate;
    ASSERT_GT(playing_go, 0.0);
    EXPECT_GT(music(playing, playing_go + 0.3), 0.01);
}

// The ambient clips' signatures, strongest over a 50 ms stretch: the bell's fundamental, the horn's
// two notes, the birdsong's falling chirp and the wind's low rumble.
struct Ambience {
    double bell, horn, birds, wind;
    double loudest() const { return std::max({bell, horn, birds, wind}); }
};
Ambience ambience(const std::vector<float>& s, std::size_t at) {
    const std::size_t n = rate / 20;
    Ambience a{tone(s, at, n, 523.0), std::max(tone(s, at, n, 392.0), tone(s, at, n, 330.0)), 0.0,
               std::max(tone(s, at, n, 200.0), tone(s, at, n, 250.0))};
    for (double hz = 2800.0; hz <= 4200.0; hz += 100.0) a.birds = std::max(a.birds, tone(s, at, n, hz));
    return a;
}

TEST_F(DiskAudioTest, TheDiskAudioDriverHearsTheAmbientClipsOverMutedMusicAndNoneFromAMutedSource) {
    // A one-player race with the car left idling: the engine rasps at 30 Hz, the countdown beeps,
    // and the track rings its ambient clips every 3 to 10 s. One run mutes the music in the
    // settings, the other the ambient sounds' own source, and each silences only its own.
    const std::string race = R"(
        {"keys": {"Graphics": 0, "Music": "MUSIC"}},
        {"until": {"scene": 1}, "timeout": 5},
        {"keys": {"PlayerCount": "1", "SelectedCar": 3}},
        {"call": "TrackSelectorP1.Track1"},
        {"until": {"scene": "Track1P1"}, "timeout": 10},
        SILENCE
        {"run": 16})";
    const Started heard_run = record_steps("heard", race, {{"SILENCE", ""}, {"MUSIC", "Muted"}});
    const Started silenced_run =
        record_steps("silenced", race, {{"MUSIC", "Playing"}, {"SILENCE", R"({"set": {"AmbientSounds:AudioSource.mute": true}},)"}});
    const std::vector<float> heard = recorded(heard_run, "heard");
    const std::vector<float> silenced = recorded(silenced_run, "silenced");
    ASSERT_GT(heard.size(), std::size_t(rate) * 16);
    ASSERT_GT(silenced.size(), std::size_t(rate) * 16);

    // Rings: runs of loud 50 ms stretches, a ring ending after half a second of quiet. The clips
    // last at most 2.5 s and ring 3 to 10 s of game time apart, so no two run together.
    constexpr double loud = 0.005;
    struct Ring {
        double at = 0.0, end = 0.0;
        Ambience peak{};
    };
    std::vector<Ring> rings;
    const std::size_t step = rate / 20;
    // Judged over what the run has all along in each clip's bins: the idling engine's rasp reaches
    // them a little.
    std::vector<Ambience> stretches;
    for (std::size_t at = 0; at + step < heard.size(); at += step) stretches.push_back(ambience(heard, at));
    Ambience floor{};
    for (double Ambience::*bin : {&Ambience::bell, &Ambience::horn, &Ambience::birds, &Ambience::wind}) {
        std::vector<double> levels;
        for (const Ambience& a : stretches) levels.push_back(a.*bin);
        std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
        floor.*bin = levels[levels.size() / 2];
    }
    std::cout << "all along: bell " << floor.bell << ", horn " << floor.horn << ", birds " << floor.birds << ", wind "
              << floor.wind << "\n";
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        const std::size_t at = k * step;
        Ambience a = stretches[k];
        for (double Ambience::*bin : {&Ambience::bell, &Ambience::horn, &Ambience::birds, &Ambience::wind})
            a.*bin = std::max(0.0, a.*bin - floor.*bin);
        if (a.loudest() < loud) continue;
        const double t = double(at) / rate;
        if (rings.empty() || t - rings.back().end > 0.5) rings.push_back({t, t, {}});
        Ring& r = rings.back();
        r.end = t;
        r.peak = {std::max(r.peak.bell, a.bell), std::max(r.peak.horn, a.horn), std::max(r.peak.birds, a.birds),
                  std::max(r.peak.wind, a.wind)};
    }
    for (const Ring& r : rings)
        std::cout << "ring at " << r.at << " s to " << r.end << " s: bell " << r.peak.bell << ", horn " << r.peak.horn
                  << ", birds " << r.peak.birds << ", wind " << r.peak.wind << "\n";
    ASSERT_GE(rings.size(), 2u) << "a race of 16 s rings at least twice";
    for (std::size_t i = 1; i < rings.size(); ++i) EXPECT_GT(rings[i].at - rings[i - 1].at, 2.9) << "ring " << i;
    // The tonal clips stand out: at least one ring is the bell or the horn, clearly.
    const bool tonal = std::any_of(rings.begin(), rings.end(), [](const Ring& r) { return std::max(r.peak.bell, r.peak.horn) > 0.01; });
    EXPECT_TRUE(tonal) << "no bell nor horn heard";

    EXPECT_LT(music(heard, 4.0), 0.002) << "the music muted";

    // A muted source is silent, one-shots and all, though the game goes on ringing it at the same
    // moments (the same seed); the music plays on. Its notes reach the ambience's bins a little,
    // so each ring is judged by its own clip's signature against what the muted run has there.
    for (const Ring& r : rings) {
        Ambience there{};
        for (std::size_t at = std::size_t(r.at * rate); at <= std::size_t(r.end * rate) && at + step < silenced.size(); at += step) {
            const Ambience a = ambience(silenced, at);
            there = {std::max(there.bell, a.bell), std::max(there.horn, a.horn), std::max(there.birds, a.birds),
                     std::max(there.wind, a.wind)};
        }
        const double Ambience::*signature = &Ambience::bell;
        for (const double Ambience::*s : {&Ambience::horn, &Ambience::birds, &Ambience::wind})
            if (r.peak.*s > r.peak.*signature) signature = s;
        std::cout << "muted, at " << r.at << " s: " << there.*signature << " against " << r.peak.*signature << "\n";
        EXPECT_LT(there.*signature, r.peak.*signature / 4) << "the ring at " << r.at << " s";
    }
    EXPECT_GT(music(silenced, 4.0), 0.01) << "the music playing";
}

}  // namespace
}  // namespace splitrace
