#include "sprites.h"
namespace artgen {
void addUiSprites(std::vector<Sprite>&) {}
}
