// Pictures for people rather than for the app: the contact sheet of every
// catalogue table and the preview of the assembled default knight.
#pragma once

#include <string>
#include <vector>

#include "sprites.h"

namespace artgen {

// Every table as a labelled grid of its thumbnails on a dark strip colour,
// followed by the backgrounds and the interface pictures.
// With a prefix, only the sections holding a picture whose path starts with it.
Surface drawContactSheet(const std::vector<Sprite>& sprites, const std::string& only = "");

// The default design (after resetData) on the left and the same figure with
// every armour slot filled on the right, default tints multiplied in.
Surface drawPreviewFigure(const std::vector<Sprite>& sprites);

} // namespace artgen
