// The app's HTTP client: libcurl's multi interface, driven once per frame by
// the scheduler's pump on the main thread, so no transfer ever blocks a frame
// and no thread is started. TLS peers are always verified against the
// system's CA store.
#pragma once

#include <cstddef>
#include <memory>

#include "core/http_client.h"
#include "platform/ui/scheduler.h"

namespace brastel {

class CurlHttpClient final : public HttpClient {
public:
    // Answers larger than this are refused as malformed: a listing page of
    // four full designs is about 110 kB, so 4 MB leaves room for any answer
    // a good server sends and keeps a hostile one from filling memory.
    static constexpr size_t kMaxBody = 4u << 20;

    // Registers its pump with `scheduler`, which must outlive the client.
    explicit CurlHttpClient(ui::Scheduler& scheduler, size_t maxBody = kMaxBody);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpCall post(HttpRequest request) override;

    // Transfers started and not yet finished or cancelled.
    size_t inFlight() const;
    // Moves every transfer on without waiting; true while any is in flight.
    // The scheduler calls it once per frame.
    bool pump();

    struct Impl;

private:
    ui::Scheduler& m_scheduler;
    ui::Scheduler::Id m_pump = 0;
    std::shared_ptr<Impl> m_impl;
};

} // namespace brastel
