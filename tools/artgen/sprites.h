// The list of every picture the artwork tool writes, by resource path, each
// with the function that draws it. The writer, the contact sheet and the
// preview figure all draw from this one list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "paint.h"

namespace artgen {

struct Sprite {
    std::string path;                // resource path without ".png"
    std::function<Surface()> render; // draws the picture; called from worker threads
};

// Every picture: catalogue parts and thumbnails, face, body, jewels,
// backgrounds, frames, bonus pictures and interface pictures.
std::vector<Sprite> allSprites();

// The parts of the list, one per drawing module.
void addBodySprites(std::vector<Sprite>& out);   // body base, inner garments, hair
void addFaceSprites(std::vector<Sprite>& out);   // mouths, eyes, eyebrows
void addArmorSprites(std::vector<Sprite>& out);  // codes 1-14: sub-images and thumbnails
void addJewelSprites(std::vector<Sprite>& out);  // jewels and their thumbnails
void addUiSprites(std::vector<Sprite>& out);     // icons, panels, logo, backgrounds, frames, bonus pictures

// Thumbnails share one look: a square picture whose content is scaled to fit.
inline constexpr int kThumbSize = 160;

} // namespace artgen
