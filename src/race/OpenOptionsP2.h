// Player 2's options switch: the same behaviour as player 1's, under its own name so the scene and
// scripts can tell the two apart.
#pragma once

#include "race/OpenOptions.h"

namespace splitrace::race {

class OpenOptionsP2 : public OpenOptions {
public:
    const platform::TypeInfo& type_info() const override;
};

}  // namespace splitrace::race
