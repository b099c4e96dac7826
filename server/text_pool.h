// Buffers for answer text written in full per request: a listing without a
// page cache writes some 30 KB each time. A buffer handed to an Answer comes
// back to the pool of the thread that drops it (the I/O thread, once the
// answer is sent), so a warm server neither allocates nor faults in fresh
// pages per listing; the profile showed both, about a twentieth of a
// cache-off listing.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace brastel::server {

class TextPool {
public:
    // A buffer of exactly `size` bytes (contents unspecified), to be cut to
    // the length written with resize().
    static std::shared_ptr<std::string> take(size_t size);
};

} // namespace brastel::server
