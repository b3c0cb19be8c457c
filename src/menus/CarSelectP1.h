// The in-scene car picker of a one-player scene: the game stays frozen while the overlay is up; the
// player picks a car (family page, then car) and a bot difficulty, each choice activating its car
// and pointing a follow camera at it. Once both are chosen the overlay goes and time runs.
#pragma once

#include "platform/component.h"

namespace splitrace {
class CameraMotor1;
}

namespace splitrace::menus {

class CarSelectP1 : public platform::Component {
public:
    // The bot's car for each difficulty, and the poses its camera follows.
    platform::SceneObject* EasyCar = nullptr;
    platform::SceneObject* MediumCar = nullptr;
    platform::SceneObject* HardCar = nullptr;
    platform::SceneObject* EasyCarT = nullptr;
    platform::SceneObject* MediumCarT = nullptr;
    platform::SceneObject* HardCarT = nullptr;
    platform::SceneObject* SkinSelectionPanel = nullptr;  // the whole overlay
    platform::SceneObject* WhichCar = nullptr;            // first page: the car families
    platform::SceneObject* CamarosPanel = nullptr;
    platform::SceneObject* BugattiAndMustangPanel = nullptr;
    platform::SceneObject* ToonShaderCarsPanel = nullptr;
    platform::SceneObject* Panel = nullptr;   // bot difficulty page
    platform::SceneObject* Panel2 = nullptr;  // car page
    platform::SceneObject* Yellow = nullptr;
    platform::SceneObject* Red = nullptr;
    platform::SceneObject* Blue = nullptr;
    platform::SceneObject* Gray = nullptr;
    platform::SceneObject* Carbon = nullptr;
    platform::SceneObject* YellowT = nullptr;
    platform::SceneObject* RedT = nullptr;
    platform::SceneObject* BlueT = nullptr;
    platform::SceneObject* GrayT = nullptr;
    platform::SceneObject* CarbonT = nullptr;
    platform::SceneObject* Mustang = nullptr;
    platform::SceneObject* Bugatti = nullptr;
    platform::SceneObject* MustangT = nullptr;
    platform::SceneObject* BugattiT = nullptr;
    platform::SceneObject* Car1 = nullptr;
    platform::SceneObject* Car2 = nullptr;
    platform::SceneObject* Car3 = nullptr;
    platform::SceneObject* Car4 = nullptr;
    platform::SceneObject* Car1T = nullptr;
    platform::SceneObject* Car2T = nullptr;
    platform::SceneObject* Car3T = nullptr;
    platform::SceneObject* Car4T = nullptr;
    platform::SceneObject* F1 = nullptr;
    platform::SceneObject* F1T = nullptr;
    splitrace::CameraMotor1* CameraMotor = nullptr;  // the player's follow camera
    splitrace::CameraMotor1* CameraMotorBot = nullptr;
    platform::SceneObject* CarSelectedText = nullptr;
    platform::SceneObject* BotDifficultyText = nullptr;

    void OpenCamaros();
    void OpenBugattiAndMustang();
    void OpenToonShaderCars();

    void YellowCamaroSelected();
    void RedCamaroSelected();
    void BlueCamaroSelected();
    void GrayCamaroSelected();
    void CarbonCamaroSelected();
    void MustangSelected();
    void BugattiSelected();
    void Car1Selected();
    void Car2Selected();
    void Car3Selected();
    void Car4Selected();
    void F1Selected();

    void EasyBotSelected();
    void MediumBotSelected();
    void HardBotSelected();

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void frame_tick() override;

private:
    void open_family(platform::SceneObject* page);
    void choose_car(platform::SceneObject* car, platform::SceneObject* pose);
    void choose_bot(platform::SceneObject* car, platform::SceneObject* pose);

    bool CarSelected = false;
    bool BotDifficultySelected = false;
};

}  // namespace splitrace::menus
