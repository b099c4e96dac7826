// A new design drawn from the catalogue: a part for every armour slot and
// layer, a face, and colours from one harmonious palette. Pure over a design
// snapshot, so a fixed seed always gives the same knight.
#pragma once

#include <random>
#include <set>

#include "core/item_info.h"

namespace brastel::editor {

// Slots the user keeps through a randomize: part, colours and placement stay.
struct RandomLocks {
    std::set<int> slots; // armour codes 1..14 and layer codes 200..203
    bool face = false;   // mouth, eyes, eyebrows and skin together
    bool locked(int code) const { return slots.count(code) != 0; }
};

// `current` with every unlocked slot given a new part and colours; jewels and
// their colour are left as they are. Only parts anyone may pick are drawn
// (no login-bonus parts, which may not be unlocked yet).
DesignSnapshot randomizeDesign(const DesignSnapshot& current, const RandomLocks& locks, std::mt19937& rng);

} // namespace brastel::editor
