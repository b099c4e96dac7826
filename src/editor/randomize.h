// A new design drawn from the catalogue: a part for every armour slot and
// layer, a face, and colours from one harmonious palette. Pure over a design
// snapshot, so a fixed seed always gives the same knight.
#pragma once

#include <random>
#include <set>

#include "core/item_info.h"

namespace brastel::editor {

// Slots the user keeps through a randomize: part, colours and placement stay.
// One set for every kind of slot: armour codes 1..14, layer codes 200..203
// and the face modes 400..403 (mouth, eyes, eyebrows, skin) never overlap.
struct RandomLocks {
    std::set<int> slots;
    bool locked(int code) const { return slots.count(code) != 0; }
    void toggle(int code) {
        if (!slots.erase(code)) slots.insert(code);
    }
    bool operator==(const RandomLocks&) const = default;
};

// Whether the dice draw slot `code` anew, so a lock on it means something:
// every armour slot, garment and hair layer and face mode, not the jewels.
bool randomizes(int code);

// `current` with every unlocked slot given a new part and colours; jewels and
// their colour are left as they are. Only parts anyone may pick are drawn
// (no login-bonus parts, which may not be unlocked yet).
DesignSnapshot randomizeDesign(const DesignSnapshot& current, const RandomLocks& locks, std::mt19937& rng);

} // namespace brastel::editor
