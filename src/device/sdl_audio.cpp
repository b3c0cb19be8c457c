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

}  // namespace

float SdlAudio::engine_pitch(float rpm) {
    // A four-cylinder engine fires twice a turn.
    return std::max(rpm, 300.0f) / 60.0f * 2.0f;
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

void SdlAudio::update(platform::Engine& engine) {
    Mix mix;
    std::vector<OneShot> shots;
    platform::Scene* scene = engine.scene();
    // Counts of a closed scene's sources must never meet a new source at the same address.
    if (scene != heard_scene_) shots_heard_.clear(), heard_scene_ = scene;
    if (scene) {
        // Heard from the first camera that draws: nearer cars are louder.
        platform::Vec3 ear(0.0f);
        bool have_ear = false;
        float slip = 0.0f;
        int wheels = 0;
        scene->for_each_object([&](platform::SceneObject& object) {
            if (!object.active_in_hierarchy()) return;
            if (!have_ear)
                if (auto* camera = object.get<platform::Camera>(); camera && camera->enabled()) {
                    ear = object.position();
                    have_ear = true;
                }
            if (auto* car = object.get<platform::Drive>(); car && car->enabled()) {
                // The wheeled controller knows its engine's range; other drives get a car's.
                const auto* wheeled = dynamic_cast<const platform::VehicleController*>(car);
                const float idle = wheeled ? wheeled->idle_rpm : 900.0f;
                const float redline = wheeled ? wheeled->redline_rpm : 7000.0f;
                // A car standing with its engine unturned still idles.
                const float rpm = std::max(car->engine_rpm(), idle);
                // Louder on the throttle (higher rpm): an idling engine only purrs.
                const float load = std::clamp((rpm - idle) / std::max(1.0f, redline - idle), 0.0f, 1.0f);
                mix.engines.push_back({car, engine_pitch(rpm), 0.35f + 0.65f * load});
            }
            if (auto* wheel = object.get<platform::WheelCollider>(); wheel && wheel->enabled())
                if (const auto hit = wheel->ground_hit()) {
                    slip += std::abs(hit->sideways_slip) + 0.5f * std::abs(hit->forward_slip);
                    ++wheels;
                }
            for (auto* source : object.get_all<platform::AudioSource>()) {
                if (!source->enabled()) continue;
                const bool menu = source->clip == "menu_music", race = source->clip == "race_music";
                if ((menu || race) && source->is_audible()) mix.music.push_back({source, race ? 1 : 0, source->volume});
                int& heard = shots_heard_[source];
                if (source->one_shots_played() > heard) {
                    for (const ShotSound& s : shot_sounds)
                        if (source->last_one_shot() == s.clip) shots.push_back({s.pitch, s.seconds, source->volume});
                }
                heard = source->one_shots_played();
            }
        });
        for (EngineNote& note : mix.engines) {
            const auto* car = static_cast<const platform::Drive*>(note.car);
            const float distance = have_ear ? glm::length(car->object().position() - ear) : 0.0f;
            note.gain /= 1.0f + distance / 12.0f;
        }
        std::sort(mix.engines.begin(), mix.engines.end(), [](const EngineNote& a, const EngineNote& b) { return a.gain > b.gain; });
        if (mix.engines.size() > loudest_engines) mix.engines.resize(loudest_engines);
        // Metres a second of slip, averaged over the grounded wheels; squeals start past ~3 m/s.
        if (wheels > 0) mix.tyres = std::clamp((slip / float(wheels) - 3.0f) / 8.0f, 0.0f, 1.0f);
    }
    {
        std::lock_guard lock(mutex_);
        next_ = std::move(mix);
        new_shots_.insert(new_shots_.end(), shots.begin(), shots.end());
        game_seconds_ = engine.clock().unscaled_time();
    }
    played_.notify_all();
}

void SdlAudio::callback(void* self, unsigned char* stream, int bytes) {
    static_cast<SdlAudio*>(self)->fill(reinterpret_cast<float*>(stream), bytes / int(sizeof(float)));
}

void SdlAudio::fill(float* out, int count) {
    {
        std::unique_lock lock(mutex_);
        if (on_game_clock_) {
            const double until = mixed_seconds_ + double(count) / sample_rate;
            played_.wait(lock, [&] { return closing_ || game_seconds_ >= until; });
            mixed_seconds_ = until;
        }
        mix_ = next_;
        shots_.insert(shots_.end(), new_shots_.begin(), new_shots_.end());
        new_shots_.clear();
    }
    const double dt = 1.0 / sample_rate;
    // Engines no longer in the mix fade out over the buffer, then are forgotten.
    for (auto it = engine_gain_.begin(); it != engine_gain_.end();) {
        const bool present = std::any_of(mix_.engines.begin(), mix_.engines.end(), [&](const EngineNote& n) { return n.car == it->first; });
        if (!present && it->second < 1e-3f) {
            engine_phase_.erase(it->first);
            engine_pitch_.erase(it->first);
            it = engine_gain_.erase(it);
        } else {
            ++it;
        }
    }
    for (const EngineNote& n : mix_.engines) {
        engine_gain_.try_emplace(n.car, 0.0f);
        engine_pitch_.try_emplace(n.car, n.pitch);
    }
    for (int i = 0; i < count; ++i) {
        float sample = 0.0f;
        for (auto& [car, gain] : engine_gain_) {
            float target_gain = 0.0f, target_pitch = engine_pitch_[car];
            for (const EngineNote& n : mix_.engines)
                if (n.car == car) target_gain = n.gain, target_pitch = n.pitch;
            gain = approach(gain, target_gain, 0.0005f);
            float& pitch = engine_pitch_[car];
            pitch = approach(pitch, target_pitch, 0.002f);
            double& phase = engine_phase_[car];
            phase += pitch * dt;
            phase -= std::floor(phase);
            // A saw with its top harmonics rolled off: the buzz of an engine, not a whistle.
            const double p = phase * two_pi;
            const float saw = float(std::sin(p) + 0.5 * std::sin(2 * p) + 0.25 * std::sin(3 * p));
            sample += 0.22f * gain * saw;
        }
        // Tyres: low-passed noise.
        tyre_gain_ = approach(tyre_gain_, mix_.tyres, 0.0005f);
        if (tyre_gain_ > 1e-4f) {
            noise_seed_ = noise_seed_ * 1664525u + 1013904223u;
            const float white = float(noise_seed_ >> 8) / float(1u << 24) * 2.0f - 1.0f;
            noise_state_ = approach(noise_state_, white, 0.1f);
            sample += 0.15f * tyre_gain_ * noise_state_;
        }
        for (OneShot& s : shots_) {
            if (s.age >= s.seconds) continue;
            // A short attack and release, so a beep clicks neither in nor out.
            const float envelope = std::min({1.0f, s.age / 0.005f, (s.seconds - s.age) / 0.02f});
            sample += 0.3f * s.gain * envelope * float(std::sin(two_pi * s.pitch * s.age));
            s.age += float(dt);
        }
        if (!mix_.music.empty()) {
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
        out[i] = std::clamp(sample * master_gain, -1.0f, 1.0f);
    }
    std::erase_if(shots_, [](const OneShot& s) { return s.age >= s.seconds; });
}

}  // namespace splitrace::device
