// The server's counters, gauges and histograms, one set per process, shown
// at /metrics in the Prometheus text format (server/metrics_listener.*).
//
// Recording is cheap enough for every request: a counter is a set of
// cache-line-sized cells, each thread adds to its own cell (so threads never
// write the same line), and reading adds the cells up. Nothing is ever
// reset, so every counter only rises.
//
// To record something new: add a member to Metrics and a family to
// Metrics::render; code elsewhere then calls, for example,
//     metrics().picturesDrawn.add();
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brastel::server {

namespace metrics_detail {
inline constexpr size_t kCells = 16;
// This thread's cell, the same for every counter.
size_t cell();
} // namespace metrics_detail

class Counter {
public:
    void add(uint64_t n = 1) { m_cells[metrics_detail::cell()].value.fetch_add(n, std::memory_order_relaxed); }
    uint64_t value() const;

private:
    struct alignas(64) Cell {
        std::atomic<uint64_t> value{0};
    };
    std::array<Cell, metrics_detail::kCells> m_cells;
};

class Gauge {
public:
    void add(int64_t n = 1) { m_value.fetch_add(n, std::memory_order_relaxed); }
    void sub(int64_t n = 1) { m_value.fetch_sub(n, std::memory_order_relaxed); }
    int64_t value() const { return m_value.load(std::memory_order_relaxed); }

private:
    std::atomic<int64_t> m_value{0};
};

// Counts of observations at or below each bound, with their sum.
class Histogram {
public:
    static constexpr size_t kMaxBounds = 18;
    explicit Histogram(std::initializer_list<double> bounds);
    void observe(double value);
    // For durations: seconds from nanoseconds, without a conversion at
    // each call site.
    void observeNanos(int64_t nanos) { observe(double(nanos) * 1e-9); }

    struct Snapshot {
        std::vector<double> bounds;
        std::vector<uint64_t> cumulative; // per bound, then +Inf
        double sum = 0;
    };
    Snapshot snapshot() const;

private:
    struct alignas(64) Cell {
        std::array<std::atomic<uint64_t>, kMaxBounds + 1> counts{};
        std::atomic<uint64_t> sumMicro{0}; // the sum in millionths, so it adds exactly
    };
    std::array<double, kMaxBounds> m_bounds{};
    size_t m_boundCount = 0;
    std::array<Cell, metrics_detail::kCells> m_cells;
};

// The routes requests are counted by: the six scripts, /healthz, the web
// gallery, and every other path together. A new route adds its name to kRoutes in metrics.cpp.
std::span<const std::string_view> metricRoutes();
// The index of `name` ("app_init.php", "healthz") in metricRoutes(); the
// last one ("other") for any name not there.
size_t metricRoute(std::string_view name);

// The refusals made because a limit was reached.
enum class LimitHit { Connections, Header, Body, Registrations, Uploads, Likes, Reports, Count };

struct Metrics {
    Metrics();

    // A request answered: its route, its "errorstatusSub" (0 when none) and
    // the time from its first byte to its answer.
    void requestAnswered(size_t route, int32_t errorSub, int64_t nanos);

    Gauge openConnections;
    std::array<Counter, size_t(LimitHit::Count)> refusals;
    Counter pageCacheHits, pageCacheMisses;
    // One observation per group the SQLite writer commits.
    Histogram writerGroupSize{1, 2, 4, 8, 16, 32, 64, 128, 256, 512};
    Histogram commitSeconds{0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5};
    // Borrowing a pooled PostgreSQL connection: each wait for one (none was
    // free), how long it took, and the waits that gave up.
    Counter poolWaits, poolTimeouts;
    Histogram poolWaitSeconds{0.0001, 0.0005, 0.001, 0.005, 0.01, 0.05, 0.1, 0.5, 1, 2.5, 5};
    // Pictures of designs drawn for web pages.
    Counter picturesDrawn;

    // Every family, each with its HELP and TYPE lines.
    std::string render() const;

private:
    // Per route and outcome; outcomes are "ok", the refusal codes in order,
    // and "other".
    static constexpr size_t kOutcomes = 14;
    std::vector<std::unique_ptr<std::array<Counter, kOutcomes>>> m_requests;
    std::vector<std::unique_ptr<Histogram>> m_requestSeconds;
};

Metrics& metrics();

} // namespace brastel::server
