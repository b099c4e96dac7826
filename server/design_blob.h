// How a design is kept in the database: its 284 fields and its jewels as
// two blobs of little-endian int32 values in the field tables' order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "wire/save_item_info.h"

namespace brastel::server {

std::vector<unsigned char> encodeFields(const saveItemInfo& design);
std::vector<unsigned char> encodeJewels(const saveItemInfo& design);

// One stored value: four bytes, little-endian.
inline int32_t storedInt(const unsigned char* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// True when blobs of these sizes hold a whole design with `jitemCnt` jewels.
bool storedDesignFits(size_t fieldsSize, size_t jewelsSize, int32_t jitemCnt);

// False when the stored bytes do not have the size the record needs.
[[nodiscard]] bool decodeDesign(std::span<const unsigned char> fields, std::span<const unsigned char> jewels,
                                int32_t jitemCnt, saveItemInfo* design);

} // namespace brastel::server
