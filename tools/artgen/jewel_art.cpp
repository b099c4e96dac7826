#include "sprites.h"
namespace artgen {
void addJewelSprites(std::vector<Sprite>&) {}
}
