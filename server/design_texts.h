// The listing text of each design at each place of a page: "infoNo", the
// fields, "jitemCnt" and the jewels under the keys of that place, every key
// of a listed design but the counts. A design never changes after its upload
// and its number is never given out again, so a kept text holds for good, on
// any number of servers over one database.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "server/sharded_cache.h"
#include "wire/save_item_info.h"

namespace brastel::server {

class DesignTexts {
public:
    // Keeps about `capacity` texts; 0 keeps none, and each is written afresh.
    explicit DesignTexts(size_t capacity);

    bool keeps() const { return m_keeps; }
    // The kept text of design `infoNo` at `place` (0-based), or null.
    std::shared_ptr<const std::string> find(int64_t infoNo, size_t place);
    // The text of `design` at `place`, kept or written from its encoded bytes.
    std::shared_ptr<const std::string> text(int place, const saveItemInfo& design);
    // Writes the text of a design at `place` from its stored bytes and keeps
    // it. The bytes must fit the design (storedDesignFits).
    std::shared_ptr<const std::string> text(int place, int64_t infoNo, int32_t jitemCnt,
                                            std::span<const unsigned char> fields,
                                            std::span<const unsigned char> jewels);

private:
    static int64_t keyOf(int64_t infoNo, size_t place);

    const bool m_keeps;
    ShardedCache<int64_t, std::shared_ptr<const std::string>> m_texts;
};

} // namespace brastel::server
