// The joints of the drawn figure in figure units (y up, x = 0 on the centre
// line), given for the right-hand side (x > 0); the left side is the mirror
// image. The body base is drawn on these points and every armour part is
// shaped around them, so parts placed at the slots' default positions meet
// the body and each other.
#pragma once

namespace artgen::anatomy {

struct Pt {
    double x, y;
};

// Head and face.
inline constexpr Pt kHead{0, 588};       // centre of the skull ellipse
inline constexpr double kHeadRx = 128;   // half width of the head
inline constexpr double kHeadRy = 158;   // half height: chin near y 430, crown near 746
inline constexpr Pt kEye{57, 604};       // default eye (the left one is at -57)
inline constexpr double kMouthY = 512;
inline constexpr double kNeckTop = 452, kNeckBottom = 360, kNeckHalf = 56;

// Torso.
inline constexpr double kShoulderTopY = 392;  // top line of the shoulders next to the neck
inline constexpr Pt kShoulder{212, 300};      // shoulder joint
inline constexpr double kChestHalf = 178, kChestY = 200;
inline constexpr double kWaistHalf = 128, kWaistY = -150;
inline constexpr double kHipHalf = 172, kHipY = -330;
inline constexpr double kCrotchY = -430;

// Arms.
inline constexpr Pt kElbow{458, 118};
inline constexpr Pt kWrist{590, -222};
inline constexpr Pt kHand{614, -292};          // centre of the palm
inline constexpr double kUpperArmR = 62, kElbowR = 50, kWristR = 38;

// Legs.
inline constexpr Pt kHip{100, -410};
inline constexpr Pt kKnee{96, -735};
inline constexpr Pt kAnkle{92, -1030};
inline constexpr double kThighR = 84, kKneeR = 54, kAnkleR = 34;
inline constexpr double kFootBottom = -1100;

} // namespace artgen::anatomy
