// The start countdown: 3, 2, 1 on the count label while both players' on-screen controls stay
// hidden and the race music is held; at half a second left the label goes, the controls come, the
// rewarded-advert offer is withdrawn and the music plays. Holds the players by their controls only:
// the time scale and the cars are left alone.
#pragma once

#include "platform/component.h"

namespace splitrace::platform {
class AudioSource;
class TextLabel;
}  // namespace splitrace::platform

namespace splitrace::race {

class Countdown : public platform::Component {
public:
    platform::SceneObject* CountText = nullptr;  // holds countdownText, which is written even once hidden
    platform::SceneObject* player1vertical = nullptr;
    platform::SceneObject* player1horizontal = nullptr;
    platform::SceneObject* player2vertical = nullptr;
    platform::SceneObject* player2horizontal = nullptr;
    platform::SceneObject* RewardedAdButton = nullptr;
    platform::AudioSource* music = nullptr;
    platform::TextLabel* countdownText = nullptr;

    // Seconds left; goes on falling below 0 after the start.
    float current_time() const { return currentTime; }
    static constexpr float go_time = 0.5f;  // seconds left when the controls appear
    // The race is on: the controls have been handed over.
    bool started() const { return currentTime <= go_time; }

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void frame_tick() override;

private:
    static constexpr float startingTime = 3.5f;  // seconds; the label reads 3 for the first second
    float currentTime = startingTime;

    void show_controls(bool shown);
};

}  // namespace splitrace::race
