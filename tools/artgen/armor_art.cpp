#include "armor_art.h"
#include "sprites.h"
namespace artgen {
Surface drawArmorPart(int, int32_t, int) { return Surface(2, 2); }
int32_t previewPart(int) { return 0; }
void addArmorSprites(std::vector<Sprite>&) {}
}
