// The in-scene car picker of a two-player scene: the game stays frozen while the overlay is up; each
// player picks on their own pages, each choice activating the car (and most cars' brake object)
// and pointing that player's follow camera at it. Once both are ready the overlay goes, time runs
// and the rewarded-advert button shows for the first three seconds.
#pragma once

#include "platform/component.h"

namespace splitrace {
// Forward declarations are enough here because the class only holds pointers to the two cameras; a
// source file that calls into them needs their full definitions.
class CameraMotor;
class CameraMotor1;
}  // namespace splitrace

namespace splitrace::menus {

// One component serves both players: the public pointers tie it to objects in the scene, the
// public methods take a player's choices, and the private members hold who is ready and how much
// time is left. The class declares no destructor and its pointers are raw, so destroying it does
// not destroy the cars, pages or cameras they refer to.
class Controllerr : public platform::Component {
public:
    // These references start as null, so one the scene leaves unset can be detected, and has to be
    // tested before it is used.
    platform::SceneObject* WhichCarPanel = nullptr;
    platform::SceneObject* BugattiAndMustangPanel = nullptr;
    platform::SceneObject* ToonShaderCarsPanel = nullptr;
    platform::SceneObject* CamaroPanel = nullptr;
    // Player 2 has a separate set of the same four pages, so turning a page for one player need
    // not disturb the other.
    platform::SceneObject* WhichCarPanelP2 = nullptr;
    platform::SceneObject* BugattiAndMustangPanelP2 = nullptr;
    platform::SceneObject* ToonShaderCarsPanelP2 = nullptr;
    platform::SceneObject* CamaroPanelP2 = nullptr;
    platform::SceneObject* BrakeF1 = nullptr;
    platform::SceneObject* BrakeF2 = nullptr;
    // From here on a car is usually followed by its Transform partner. Both are plain SceneObject
    // pointers, so the compiler will not notice if the two are swapped in the wiring or in a call.
    platform::SceneObject* F1Car = nullptr;
    platform::SceneObject* F1CarTransform = nullptr;
    platform::SceneObject* F1CarP2 = nullptr;
    platform::SceneObject* F1CarP2Transform = nullptr;
    platform::SceneObject* Bugatti = nullptr;
    platform::SceneObject* BugattiTransform = nullptr;
    platform::SceneObject* Mustang = nullptr;
    platform::SceneObject* MustangTransform = nullptr;
    platform::SceneObject* BugattiP2 = nullptr;
    platform::SceneObject* BugattiP2Transform = nullptr;
    platform::SceneObject* MustangP2 = nullptr;
    platform::SceneObject* MustangP2Transform = nullptr;
    platform::SceneObject* Car1 = nullptr;
    platform::SceneObject* Car1Transform = nullptr;
    platform::SceneObject* Car2 = nullptr;
    platform::SceneObject* Car2Transform = nullptr;
    platform::SceneObject* Car3 = nullptr;
    platform::SceneObject* Car3Transform = nullptr;
    platform::SceneObject* Car4 = nullptr;
    platform::SceneObject* Car4Transform = nullptr;
    platform::SceneObject* Car1P2 = nullptr;
    platform::SceneObject* Car1P2Transform = nullptr;
    platform::SceneObject* Car2P2 = nullptr;
    platform::SceneObject* Car2P2Transform = nullptr;
    platform::SceneObject* Car3P2 = nullptr;
    platform::SceneObject* Car3P2Transform = nullptr;
    platform::SceneObject* Car4P2 = nullptr;
    platform::SceneObject* Car4P2Transform = nullptr;
    platform::SceneObject* skinselectpanel = nullptr;
    platform::SceneObject* P1But = nullptr;
    platform::SceneObject* P2But = nullptr;
    // The colour order changes between the groups below: gray is third among the cars, fourth
    // among the transforms and last among the brakes. Match entries by name, never by position.
    platform::SceneObject* P1caryellow = nullptr;
    platform::SceneObject* P1carred = nullptr;
    platform::SceneObject* P1cargray = nullptr;
    platform::SceneObject* P1carblue = nullptr;
    platform::SceneObject* P1carcarbon = nullptr;
    platform::SceneObject* P2caryellow = nullptr;
    platform::SceneObject* P2carred = nullptr;
    platform::SceneObject* P2cargray = nullptr;
    platform::SceneObject* P2carblue = nullptr;
    platform::SceneObject* P2carcarbon = nullptr;
    platform::SceneObject* P1transformyellow = nullptr;
    platform::SceneObject* P1transformred = nullptr;
    platform::SceneObject* P1transformblue = nullptr;
    platform::SceneObject* P1transformgray = nullptr;
    platform::SceneObject* P1transformcarbon = nullptr;
    platform::SceneObject* P2transformyellow = nullptr;
    platform::SceneObject* P2transformred = nullptr;
    platform::SceneObject* P2transformblue = nullptr;
    platform::SceneObject* P2transformgray = nullptr;
    platform::SceneObject* P2transformcarbon = nullptr;
    // Ten brake references, five colours for each of two players, so each coloured car has a brake
    // object of its own to go with its car and transform.
    platform::SceneObject* P1YellowBrake = nullptr;
    platform::SceneObject* P1RedBrake = nullptr;
    platform::SceneObject* P1BlueBrake = nullptr;
    platform::SceneObject* P1CarbonBrake = nullptr;
    platform::SceneObject* P1GrayBrake = nullptr;
    platform::SceneObject* P2YellowBrake = nullptr;
    platform::SceneObject* P2RedBrake = nullptr;
    platform::SceneObject* P2BlueBrake = nullptr;
    platform::SceneObject* P2CarbonBrake = nullptr;
    platform::SceneObject* P2GrayBrake = nullptr;
    // Eight brands from Mazda to Supra with four references each, 32 in all: player 1's car and
    // transform, then player 2's. There is no brake reference in this group, so a brand choice has
    // no brake object to name.
    platform::SceneObject* Mazda = nullptr;
    platform::SceneObject* MazdaTransform = nullptr;
    platform::SceneObject* MazdaP2 = nullptr;
    platform::SceneObject* MazdaP2Transform = nullptr;
    platform::SceneObject* NissanSkyline = nullptr;
    platform::SceneObject* NissanSkylineTransform = nullptr;
    platform::SceneObject* NissanSkylineP2 = nullptr;
    platform::SceneObject* NissanSkylineP2Transform = nullptr;
    platform::SceneObject* BMW = nullptr;
    platform::SceneObject* BMWTransform = nullptr;
    platform::SceneObject* BMWP2 = nullptr;
    platform::SceneObject* BMWP2Transform = nullptr;
    platform::SceneObject* Lambo = nullptr;
    platform::SceneObject* LamboTransform = nullptr;
    platform::SceneObject* LamboP2 = nullptr;
    platform::SceneObject* LamboP2Transform = nullptr;
    platform::SceneObject* Audi = nullptr;
    platform::SceneObject* AudiTransform = nullptr;
    platform::SceneObject* AudiP2 = nullptr;
    platform::SceneObject* AudiP2Transform = nullptr;
    platform::SceneObject* Focus = nullptr;
    platform::SceneObject* FocusTransform = nullptr;
    platform::SceneObject* FocusP2 = nullptr;
    platform::SceneObject* FocusP2Transform = nullptr;
    platform::SceneObject* Aston = nullptr;
    platform::SceneObject* AstonTransform = nullptr;
    platform::SceneObject* AstonP2 = nullptr;
    platform::SceneObject* AstonP2Transform = nullptr;
    platform::SceneObject* Supra = nullptr;
    platform::SceneObject* SupraTransform = nullptr;
    platform::SceneObject* SupraP2 = nullptr;
    platform::SceneObject* SupraP2Transform = nullptr;
    // The cameras are declared as two separate classes, so the player a choice belongs to decides
    // both which pointer is used and which type it has.
    splitrace::CameraMotor* cm = nullptr;  // player 1's follow camera
    splitrace::CameraMotor1* cm1 = nullptr;  // player 2's follow camera
    // These texts are only scene objects; whether a player is ready is held in the private flags
    // further down, so changing a text does not change that state.
    platform::SceneObject* P1ReadyText = nullptr;
    platform::SceneObject* P2ReadyText = nullptr;
    platform::SceneObject* RewardedAdButton = nullptr;

    // One shape for all: activate the car, maybe its brake, maybe hide a page, point a camera,
    // mark a player ready. The brand cars (Mazda to Supra) neither brake nor mark ready.
    void F1Selected();
    // The choice methods take no argument, so the method itself fixes both the car and the player.
    // Each player has twenty: one F1, five colours, Bugatti, Mustang, four numbered cars and eight
    // brands. A car offered to both players therefore needs two new methods.
    void F1P2Selected();
    void P1yellow();
    void P1red();
    void P1blue();
    void P1gray();
    void P1carbon();
    void P2yellow();
    void P2red();
    void P2blue();
    void P2gray();
    void P2carbon();
    void BugattiSelected();
    void MustangSelected();
    void Car1Selected();
    void Car2Selected();
    void Car3Selected();
    void Car4Selected();
    void BugattiP2Selected();
    void MustangP2Selected();
    void Car1P2Selected();
    void Car2P2Selected();
    void Car3P2Selected();
    void Car4P2Selected();
    void MazdaSelected();
    void NissanSkylineSelected();
    void BMWSelected();
    void LamboSelected();
    void AudiSelected();
    void FocusSelected();
    void AstonSelected();
    void SupraSelected();
    void MazdaP2Selected();
    void NissanSkylineP2Selected();
    void BMWP2Selected();
    void LamboP2Selected();
    void AudiP2Selected();
    void FocusP2Selected();
    void AstonP2Selected();
    void SupraP2Selected();
    // Three page methods per player, though each player has four page references: the
    // WhichCarPanel pair has no method of its own. The player mark comes last in these names,
    // while the car methods put P2 before Selected and the colour methods put it first, which
    // matters wherever a method is looked up by name.
    void CamaroPanelSelected();
    void BugattiAndMustangPanelSelected();
    void ToonShaderCarsPanelSelected();
    void CamaroPanelSelectedP2();
    void BugattiAndMustangPanelSelectedP2();
    void ToonShaderCarsPanelSelectedP2();

    // Virtual, so code that holds only a Component reference still gets the description of this
    // class.
    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void frame_tick() override;

private:
    // Only declared here, which keeps its layout out of the header; apply can still take it
    // because a reference does not need a complete type. Its fields can change without touching
    // this header.
    struct Choice;
    // The choice comes in as a const reference and is only read through it, while the method
    // itself is not const, so it may change the readiness flags and other members.
    void apply(const Choice& choice);

    // Two flags rather than a count: a player who chooses twice sets the same flag again and
    // cannot stand in for the other player.
    bool P1Ready = false;
    bool P2Ready = false;
    // Begins at zero rather than at StartingTime, so a read before the countdown has been set
    // finds no time left.
    float CurrentTime = 0.0f;   // seconds of game time left for the advert button
    // An ordinary member rather than a shared constant, so each Controllerr has its own countdown
    // length, kept apart from the value that runs down.
    float StartingTime = 3.5f;  // seconds
};

}  // namespace splitrace::menus
