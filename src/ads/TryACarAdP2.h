// Player 2's car trial: TryACarAd on player 2's carousel (on "CarHolderP2"), whose confirmation
// stores "SelectedCarP2" and shows the two-player track picker.
#pragma once

#include "ads/TryACarAd.h"

namespace splitrace::menus {
class CoolCarSelectionP2;
}

namespace splitrace::ads {

class TryACarAdP2 : public TryACarAd {
public:
    menus::CoolCarSelectionP2* CarSelectorP2 = nullptr;  // found on "CarHolderP2" at start

    const platform::TypeInfo& type_info() const override;

protected:
    void find_references() override;
    void apply_trial() override;
};

}  // namespace splitrace::ads
