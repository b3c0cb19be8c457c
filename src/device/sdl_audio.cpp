#include "device/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "device/quiet_stderr.h"
#include "platform/audio_source.h"
#include "platform/camera.h"
#include "platform/drive.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/vehicle_controller.h"
#include "platform/wheel_collider.h"

namespace splitrace::device {

namespace {

constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr float master_gain = 0.5f;
constexpr std::size_t loudest_engines = 6;  // the rest of the field is a murmur nobody misses

// The one-shot clips the game plays, by name: pitch and length.
struct ShotSound {
    const char* clip;
    float pitch;
    float seconds;
};
constexpr ShotSound shot_sounds[] = {
    {"countdown_beep", 880.0f, 0.18f},
    {"countdown_go", 1760.0f, 0.45f},
};

// The music: a bass line under a high lead, four beats a bar, looping every 4 bars.
constexpr float tune_bpm[2] = {96.0f, 132.0f};
constexpr float lead_notes[2][8] = {
    {1046.5f, 1318.5f, 1568.0f, 1318.5f, 1046.5f, 1568.0f, 1318.5f, 1568.0f},
    {1318.5f, 1568.0f, 1046.5f, 1568.0f, 1318.5f, 1046.5f, 1568.0f, 1046.5f},
};
constexpr float bass_notes[2][4] = {{65.4f, 87.3f, 98.0f, 87.3f}, {73.4f, 98.0f, 65.4f, 98.0f}};

float approach(float current, float target, float rate) { return current + (target - current) * rate; }

// The clip between its own samples, at `position` of them: a cubic through the four around it
// (Catmull-Rom), which keeps a clip made at a lower rate from ringing images near the top of the
// band as a straight line between two samples would. Silence beyond both ends.
float clip_sample(const float* s, std::size_t count, double position) {
    const std::size_t k = std::size_t(position);
    const float t = float(position - double(k));
    const float a = k > 0 ? s[k - 1] : 0.0f, b = s[k];
    const float c = k + 1 < count ? s[k + 1] : 0.0f, d = k + 2 < count ? s[k + 2] : 0.0f;
    const float c1 = 0.5f * (c - a), c2 = a - 2.5f * b + 2.0f * c - 0.5f * d, c3 = 0.5f * (d - a) + 1.5f * (b - c);
    return ((c3 * t + c2) * t + c1) * t + b;
}

}  // namespace

namespace {

// A saw from -1 to 1 over the phase, its jump smoothed over a sample either side (PolyBLEP) so the
// pops do not alias into a hiss.
float smooth_saw(double phase, double step) {
    double saw = 2.0 * phase - 1.0;
    if (phase < step) {
        const double t = phase / step;
        saw -= t + t - t * t - 1.0;
    } else if (phase > 1.0 - step) {
        const double t = (phase - 1.0) / step;
        saw -= t * t + t + t + 1.0;
    }
    return float(saw);
}

}  // namespace

void EngineTone::tune(float pitch, float rate) {
    // A band-pass biquad (constant peak gain), Q of one: an octave and a half wide.
    const float w = float(two_pi) * std::min(resonance(pitch), 0.45f * rate) / rate;
    const float alpha = std::sin(w) / 2.0f;
    const float a0 = 1.0f + alpha;
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2.0f * std::cos(w) / a0;
    a2_ = (1.0f - alpha) / a0;
    tuned_pitch_ = pitch;
}

float EngineTone::next(double phase, float pitch, float rate) {
    if (std::abs(pitch - tuned_pitch_) > 0.5f) tune(pitch, rate);
    // The pop: half the difference of two saws a pop's width apart, a pulse that wide with no
    // offset.
    const double step = double(pitch) / rate;
    const double width = std::min(0.5, double(pop_seconds) * pitch);
    double later = phase - width;
    if (later < 0.0) later += 1.0;
    const float x = 0.5f * (smooth_saw(phase, step) - smooth_saw(later, step));
    const float y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    // Narrow pops at idle carry little each: their level grows as they narrow, so the note keeps
    // about one loudness over the revs; the low buzz underneath for a speaker that has the bass.
    const float pop_level = 0.75f / std::sqrt(float(width));
    soft_ += (y - soft_) * (1.0f - std::exp(-float(two_pi) * 2.0f * resonance(pitch) / rate));
    return pop_level * soft_ + 0.15f * float(std::sin(phase * two_pi));
}

float SdlAudio::engine_pitch(float rpm) {
    // A four-cylinder engine fires twice a turn.
    return std::max(rpm, 300.0f) / 60.0f * 2.0f;
}

SdlAudio::SdlAudio() {
    // Room for any scene the game has, so neither thread grows a list in a steady race.
    for (Mix* mix : {&next_, &building_, &mix_}) {
        mix->engines.reserve(64);
        mix->music.reserve(4);
        mix->sources.reserve(64);
    }
    new_shots_.reserve(max_voices);
    shots_building_.reserve(max_voices);
    clips_mixed_.reserve(max_voices);
    clips_kept_.reserve(max_voices);
    voices_.reserve(max_voices);
    engines_.reserve(16);
}

std::unique_ptr<SdlAudio> SdlAudio::open(platform::Engine&, std::string& why) {
    // ALSA prints its own lines for a machine with no sound card; ours is the one that counts.
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no sound (") + SDL_GetError() + ")";
        return nullptr;
    }
    std::unique_ptr<SdlAudio> audio(new SdlAudio);
    SDL_AudioSpec want{};
    want.freq = sample_rate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlAudio::callback;
    want.userdata = audio.get();
    SDL_AudioSpec have{};
    audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio->device_ == 0) {
        why = std::string("no sound device (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    audio->on_game_clock_ = driver && std::string_view(driver) == "disk";
    SDL_PauseAudioDevice(audio->device_, 0);
    return audio;
}

SdlAudio::~SdlAudio() {
    {
        // A mixer waiting for frames that will not come lets go, or closing would wait on it.
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    played_.notify_all();
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A clip a one-shot reads, held until no voice does.
void SdlAudio::keep(const platform::SharedClip& clip) {
    if (std::none_of(clips_kept_.begin(), clips_kept_.end(), [&](const platform::SharedClip& c) { return c == clip; }))
        clips_kept_.push_back(clip);
}

// The object's sources: their gains, the music playing, and the one-shots played since the last
// frame, each to be heard from the moment it was played.
void SdlAudio::hear_sources(platform::SceneObject& object, bool active, double now) {
    Mix& mix = building_;
    for (auto* source : object.get_all<platform::AudioSource>()) {
        // A one-shot played while its source cannot sound is not heard later either.
        int& heard = shots_heard_[source];
        const bool fresh = source->one_shots_played() > heard;
        heard = source->one_shots_played();
        if (!active || !source->enabled()) continue;
        mix.sources.push_back({source, source->mute ? 0.0f : std::clamp(source->volume, 0.0f, 1.0f)});
        const bool menu = source->clip == "menu_music", race = source->clip == "race_music";
        if ((menu || race) && source->is_audible()) mix.music.push_back({race ? 1 : 0, source->volume});
        if (!fresh) continue;
        Shot shot;
        shot.source = source;
        shot.scene = scene_serial_;
        shot.at = now;
        if (const platform::SharedClip& clip = source->last_one_shot_clip(); clip && clip->sample_rate() > 0) {
            // Made here if it was never read, not on the device's thread.
            const std::vector<float>& samples = clip->samples();
            if (samples.empty()) continue;
            shot.clip = clip.get();
            shot.samples = samples.data();
            shot.count = samples.size();
            shot.step = double(clip->sample_rate()) / sample_rate;
            keep(clip);
            shots_building_.push_back(shot);
        } else {
            for (const ShotSound& s : shot_sounds)
                if (source->last_one_shot() == s.clip) {
                    shot.pitch = s.pitch;
                    shot.seconds = s.seconds;
                    shots_building_.push_back(shot);
                }
        }
    }
}

// The first camera that draws, where the scene is heard from; the object's engine and its tyre
// on the ground.
void SdlAudio::hear_drivers(platform::SceneObject& object, Hearing& hearing) {
    Mix& mix = building_;
    if (!hearing.have_ear)
        if (auto* camera = object.get<platform::Camera>(); camera && camera->enabled()) {
            hearing.ear = object.position();
            hearing.have_ear = true;
        }
    if (auto* car = object.get<platform::Drive>(); car && car->enabled()) {
        // The wheeled controller knows its engine's range; other drives get a car's.
        const auto* wheeled = dynamic_cast<const platform::VehicleController*>(car);
        const float idle = wheeled ? wheeled->idle_rpm : platform::default_idle_rpm;
        const float redline = wheeled ? wheeled->redline_rpm : platform::default_redline_rpm;
        // A car standing with its engine unturned still idles.
        const float rpm = std::max(car->engine_rpm(), idle);
        // Louder on the throttle (higher rpm): an idling engine only purrs.
        const float load = std::clamp((rpm - idle) / std::max(1.0f, redline - idle), 0.0f, 1.0f);
        mix.engines.push_back({car, engine_pitch(rpm), 0.35f + 0.65f * load});
    }
    if (auto* wheel = object.get<platform::WheelCollider>(); wheel && wheel->enabled())
        if (const auto hit = wheel->ground_hit()) {
            hearing.slip += std::abs(hit->sideways_slip) + 0.5f * std::abs(hit->forward_slip);
            ++hearing.wheels;
        }
}

// The mix built goes to the device's thread, with the one-shots; the clips no voice reads any
// more are let go of.
void SdlAudio::hand_over(double now) {
    std::vector<platform::SharedClip>::iterator unused;
    {
        std::lock_guard lock(mutex_);
        std::swap(next_, building_);
        new_shots_.insert(new_shots_.end(), shots_building_.begin(), shots_building_.end());
        game_seconds_ = now;
        // The clips no voice reads and no shot waits with go to the back, and are let go of
        // outside the lock.
        const auto in_use = [this](const platform::SharedClip& clip) {
            return std::find(clips_mixed_.begin(), clips_mixed_.end(), clip.get()) != clips_mixed_.end() ||
                   std::any_of(new_shots_.begin(), new_shots_.end(), [&](const Shot& s) { return s.clip == clip.get(); });
        };
        unused = std::partition(clips_kept_.begin(), clips_kept_.end(), in_use);
    }
    clips_kept_.erase(unused, clips_kept_.end());
    played_.notify_all();
}

void SdlAudio::update(platform::Engine& engine) {
    Mix& mix = building_;
    mix.engines.clear();
    mix.music.clear();
    mix.sources.clear();
    mix.tyres = 0.0f;
    shots_building_.clear();
    const double now = engine.clock().unscaled_time();
    platform::Scene* scene = engine.scene();
    // Counts of a closed scene's sources must never meet a new source at the same address, and
    // its one-shots end with it.
    if (scene != heard_scene_) shots_heard_.clear(), heard_scene_ = scene, ++scene_serial_;
    mix.scene = scene_serial_;
    if (scene) {
        // Heard from the first camera that draws: nearer cars are louder.
        Hearing hearing;
        scene->for_each_object([&](platform::SceneObject& object) {
            const bool active = object.active_in_hierarchy();
            hear_sources(object, active, now);
            if (!active) return;
            hear_drivers(object, hearing);
        });
        for (EngineNote& note : mix.engines) {
            const auto* car = static_cast<const platform::Drive*>(note.car);
            const float distance = hearing.have_ear ? glm::length(car->object().position() - hearing.ear) : 0.0f;
            note.gain /= 1.0f + distance / 12.0f;
        }
        std::sort(mix.engines.begin(), mix.engines.end(), [](const EngineNote& a, const EngineNote& b) { return a.gain > b.gain; });
        if (mix.engines.size() > loudest_engines) mix.engines.resize(loudest_engines);
        // Metres a second of slip, averaged over the grounded wheels; squeals start past ~3 m/s.
        if (hearing.wheels > 0) mix.tyres = std::clamp((hearing.slip / float(hearing.wheels) - 3.0f) / 8.0f, 0.0f, 1.0f);
    }
    hand_over(now);
}

void SdlAudio::callback(void* self, unsigned char* stream, int bytes) {
    static_cast<SdlAudio*>(self)->fill(reinterpret_cast<float*>(stream), bytes / int(sizeof(float)));
}

void SdlAudio::take_voices() {
    for (const Shot& shot : new_shots_) {
        if (voices_.size() == max_voices) voices_.erase(voices_.begin());
        voices_.push_back({shot});
    }
    new_shots_.clear();
    clips_mixed_.clear();
    for (const Voice& v : voices_)
        if (v.shot.clip) clips_mixed_.push_back(v.shot.clip);
}

// The next mix and the one-shots played since, taken under the lock; on the game's clock, once the
// game has reached the end of this buffer. The time of the buffer's first sample.
double SdlAudio::take_mix(int count) {
    double buffer_start = 0.0;
    {
        std::unique_lock lock(mutex_);
        buffer_start = mixed_seconds_;
        if (on_game_clock_) {
            const double until = mixed_seconds_ + double(count) / sample_rate;
            played_.wait(lock, [&] { return closing_ || game_seconds_ >= until; });
            mixed_seconds_ = until;
        }
        mix_ = next_;  // into the room reserved for it
        take_voices();
    }
    return buffer_start;
}

// The voices' targets from the mix just taken.
void SdlAudio::follow_mix() {
    // Engines: each note eases towards the mix's; one no longer in it fades out, then is forgotten.
    for (EngineVoice& e : engines_) e.target_gain = 0.0f;
    for (const EngineNote& n : mix_.engines) {
        auto it = std::find_if(engines_.begin(), engines_.end(), [&](const EngineVoice& e) { return e.car == n.car; });
        if (it == engines_.end()) {
            if (engines_.size() == engines_.capacity()) continue;  // heard once a fading one has gone
            engines_.push_back({n.car, 0.0, 0.0f, n.pitch, 0.0f, 0.0f, EngineTone{}});
            it = engines_.end() - 1;
        }
        it->target_gain = n.gain;
        it->target_pitch = n.pitch;
    }
    std::erase_if(engines_, [](const EngineVoice& e) { return e.target_gain == 0.0f && e.gain < 1e-3f; });

    // One-shots follow their source's gain; one whose source is gone fades out quickly.
    for (Voice& v : voices_) {
        v.target = 0.0f;
        v.ending = true;
        if (v.shot.scene != mix_.scene) continue;
        for (const SourceGain& s : mix_.sources)
            if (s.source == v.shot.source) v.target = s.gain, v.ending = false;
    }
}

// The engines and the tyres, added to one sample.
void SdlAudio::add_engines(float& sample, double dt) {
    for (EngineVoice& e : engines_) {
        e.gain = approach(e.gain, e.target_gain, 0.0005f);
        e.pitch = approach(e.pitch, e.target_pitch, 0.002f);
        e.phase += e.pitch * dt;
        e.phase -= std::floor(e.phase);
        sample += 0.22f * e.gain * e.tone.next(e.phase, e.pitch, float(sample_rate));
    }
    // Tyres: low-passed noise.
    tyre_gain_ = approach(tyre_gain_, mix_.tyres, 0.0005f);
    if (tyre_gain_ > 1e-4f) {
        noise_seed_ = noise_seed_ * 1664525u + 1013904223u;
        const float white = float(noise_seed_ >> 8) / float(1u << 24) * 2.0f - 1.0f;
        noise_state_ = approach(noise_state_, white, 0.1f);
        sample += 0.15f * tyre_gain_ * noise_state_;
    }
}

// The one-shots sounding at `at`, added to one sample.
void SdlAudio::add_voices(float& sample, double at, double dt) {
    for (Voice& v : voices_) {
        // On the game's clock a one-shot waits for the sample of the moment it was played.
        if (on_game_clock_ && at < v.shot.at) continue;
        if (v.gain < 0.0f) v.gain = v.target;
        v.gain = approach(v.gain, v.target, 0.005f);
        if (v.shot.samples) {
            if (v.position >= double(v.shot.count)) continue;
            sample += v.gain * clip_sample(v.shot.samples, v.shot.count, v.position);
            v.position += v.shot.step;
        } else {
            const float age = float(v.position);
            if (age >= v.shot.seconds) continue;
            // A short attack and release, so a beep clicks neither in nor out.
            const float envelope = std::min({1.0f, age / 0.005f, (v.shot.seconds - age) / 0.02f});
            sample += 0.3f * v.gain * envelope * float(std::sin(two_pi * v.shot.pitch * age));
            v.position += dt;
        }
    }
}

// The music, added to one sample.
void SdlAudio::add_music(float& sample, double dt) {
    if (mix_.music.empty()) return;
    const Music& m = mix_.music.front();
    const double beat = music_time_ * tune_bpm[m.tune] / 60.0;
    const int step = int(std::floor(beat * 2.0)) % 8;          // lead: eighth notes
    const double in_step = beat * 2.0 - std::floor(beat * 2.0);
    const int bar = int(std::floor(beat / 4.0)) % 4;
    const float lead_env = float(std::exp(-4.0 * in_step));
    const float lead = float(std::sin(two_pi * lead_notes[m.tune][step] * music_time_));
    const float bass = float(std::sin(two_pi * bass_notes[m.tune][bar] * music_time_));
    sample += m.gain * (0.12f * lead_env * lead + 0.12f * bass);
    music_time_ += dt;
}

void SdlAudio::fill(float* out, int count) {
    const double buffer_start = take_mix(count);
    const double dt = 1.0 / sample_rate;
    follow_mix();
    for (int i = 0; i < count; ++i) {
        float sample = 0.0f;
        add_engines(sample, dt);
        add_voices(sample, buffer_start + i * dt, dt);
        add_music(sample, dt);
        out[i] = std::clamp(sample * master_gain, -1.0f, 1.0f);
    }
    std::erase_if(voices_, [](const Voice& v) {
        const bool done = v.shot.samples ? v.position >= double(v.shot.count) : v.position >= double(v.shot.seconds);
        return done || (v.ending && v.gain <= 1e-4f);
    });
}

}  // namespace splitrace::device
