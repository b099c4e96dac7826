// Item type codes: the integer that names a slot of the figure.
#pragma once

#include <array>
#include <cstdint>

namespace ItemType {
inline constexpr int32_t body1 = 1, body2 = 2, shoulderL = 3, shoulderR = 4, uarmL = 5, uarmR = 6,
                         elbowL = 7, elbowR = 8, armL = 9, armR = 10, body3 = 11, head = 12, bringL = 13,
                         bringR = 14;
inline constexpr int32_t jewel = 100;
inline constexpr int32_t inn1 = 200, inn2 = 201, hair1 = 202, hair2 = 203;
inline constexpr int32_t mouth = 400, eye = 401, eyeB = 402, skin = 403;

inline constexpr bool isArmor(int32_t code) { return code >= 1 && code <= 14; }
inline constexpr bool isLayer(int32_t code) { return code >= 200 && code <= 203; }
// Centre slots carry a mirroring flag; the other armour slots a rotation.
inline constexpr bool isCentre(int32_t code) { return code == 1 || code == 2 || code == 11 || code == 12; }
inline constexpr bool isPaired(int32_t code) { return isArmor(code) && !isCentre(code); }
// The right-hand slot of a pair shows its artwork mirrored.
inline constexpr bool isRightHand(int32_t code) {
    return code == 4 || code == 6 || code == 8 || code == 10 || code == 14;
}

// The armour slots in drawing order of the figure.
inline constexpr std::array<int32_t, 14> kArmorDrawOrder = {1, 2, 11, 12, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14};
} // namespace ItemType
