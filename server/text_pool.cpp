#include "server/text_pool.h"

#include <vector>

namespace brastel::server {

namespace {

// A few buffers per thread are enough: an I/O thread has at most a handful
// of answers in flight at once.
constexpr size_t kKeptPerThread = 16;
// Larger buffers go back to the allocator, so one huge answer does not pin
// its memory.
constexpr size_t kLargestKept = size_t(1) << 20;

struct Pool {
    std::vector<std::unique_ptr<std::string>> free;
};

// The pool lives in a plain pointer so that a buffer dropped while the
// thread is ending (after the pool is gone) is simply freed.
thread_local Pool* t_pool = nullptr;
struct PoolOwner {
    Pool pool;
    PoolOwner() { t_pool = &pool; }
    ~PoolOwner() { t_pool = nullptr; }
};

Pool* threadPool() {
    thread_local PoolOwner owner;
    return t_pool;
}

void giveBack(std::string* text) {
    Pool* pool = t_pool;
    if (!pool || pool->free.size() >= kKeptPerThread || text->capacity() > kLargestKept) {
        delete text;
        return;
    }
    pool->free.emplace_back(text);
}

} // namespace

std::shared_ptr<std::string> TextPool::take(size_t size) {
    std::unique_ptr<std::string> text;
    Pool* pool = threadPool();
    if (pool && !pool->free.empty()) {
        text = std::move(pool->free.back());
        pool->free.pop_back();
    } else {
        text = std::make_unique<std::string>();
    }
    text->resize(size);
    return std::shared_ptr<std::string>(text.release(), giveBack);
}

} // namespace brastel::server
