#include "server/metrics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace brastel::server {

namespace {

// The labels of the routes, in the order metricRoute numbers them; "other"
// stays last.
constexpr std::string_view kRoutes[] = {
    "app_init.php",
    "app_getDataListBrastel.php",
    "app_updataBrastelData.php",
    "app_updataGoodItemBrastel.php",
    "app_updataTuuhouItemBrastel.php",
    "app_updataDLItemBrastel.php",
    "healthz",
    "gallery", // every page and picture of the web gallery
    "other",
};

// The outcome labels: "ok", then the refusal codes from 20100 on, in order.
constexpr std::string_view kOutcomeNames[] = {
    "ok",          "bad_form",       "unknown_device", "bad_sendtime", "bad_check_key", "bad_design",
    "too_soon",    "unknown_design", "bad_listing",    "body_too_large", "unavailable", "unknown_script",
    "rate_limited", "other",
};
constexpr int32_t kFirstRefusal = 20100;

constexpr std::string_view kLimitNames[] = {"connections", "header", "body",   "registrations",
                                            "uploads",     "likes",  "reports"};
static_assert(std::size(kLimitNames) == size_t(LimitHit::Count));

size_t outcomeIndex(int32_t errorSub) {
    if (errorSub == 0) return 0;
    const int64_t i = int64_t(errorSub) - kFirstRefusal + 1;
    return i >= 1 && i < int64_t(std::size(kOutcomeNames)) - 1 ? size_t(i) : std::size(kOutcomeNames) - 1;
}

void appendNumber(std::string* out, double value) {
    if (std::isinf(value)) {
        out->append(value > 0 ? "+Inf" : "-Inf");
        return;
    }
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out->append(text, end);
}

void appendNumber(std::string* out, uint64_t value) {
    char text[24];
    out->append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void family(std::string* out, std::string_view name, std::string_view type, std::string_view help) {
    out->append("# HELP ").append(name).append(" ").append(help).append("\n# TYPE ").append(name).append(" ");
    out->append(type).push_back('\n');
}

// `labels` is "" or `key="value",…` without the braces.
void histogramSamples(std::string* out, std::string_view name, std::string_view labels, const Histogram& h) {
    Histogram::Snapshot s = h.snapshot();
    const std::string prefix = labels.empty() ? std::string() : std::string(labels) + ",";
    for (size_t i = 0; i <= s.bounds.size(); ++i) {
        out->append(name).append("_bucket{").append(prefix).append("le=\"");
        appendNumber(out, i < s.bounds.size() ? s.bounds[i] : HUGE_VAL);
        out->append("\"} ");
        appendNumber(out, s.cumulative[i]);
        out->push_back('\n');
    }
    const std::string braced = labels.empty() ? std::string() : "{" + std::string(labels) + "}";
    out->append(name).append("_sum").append(braced).push_back(' ');
    appendNumber(out, s.sum);
    out->push_back('\n');
    out->append(name).append("_count").append(braced).push_back(' ');
    appendNumber(out, s.cumulative.back());
    out->push_back('\n');
}

void sample(std::string* out, std::string_view name, std::string_view labels, uint64_t value) {
    out->append(name);
    if (!labels.empty()) out->append("{").append(labels).append("}");
    out->push_back(' ');
    appendNumber(out, value);
    out->push_back('\n');
}

} // namespace

size_t metrics_detail::cell() {
    static std::atomic<size_t> next{0};
    thread_local size_t t_cell = next.fetch_add(1, std::memory_order_relaxed) % kCells;
    return t_cell;
}

uint64_t Counter::value() const {
    uint64_t sum = 0;
    for (const Cell& c : m_cells) sum += c.value.load(std::memory_order_relaxed);
    return sum;
}

Histogram::Histogram(std::initializer_list<double> bounds) {
    for (double b : bounds) {
        if (m_boundCount < kMaxBounds) m_bounds[m_boundCount++] = b;
    }
}

void Histogram::observe(double value) {
    const size_t bucket = size_t(std::lower_bound(m_bounds.begin(), m_bounds.begin() + m_boundCount, value) -
                                 m_bounds.begin());
    Cell& c = m_cells[metrics_detail::cell()];
    c.counts[bucket].fetch_add(1, std::memory_order_relaxed);
    c.sumMicro.fetch_add(uint64_t(std::max(0.0, value) * 1e6 + 0.5), std::memory_order_relaxed);
}

Histogram::Snapshot Histogram::snapshot() const {
    Snapshot s;
    s.bounds.assign(m_bounds.begin(), m_bounds.begin() + m_boundCount);
    s.cumulative.assign(m_boundCount + 1, 0);
    uint64_t sumMicro = 0;
    for (const Cell& c : m_cells) {
        for (size_t i = 0; i <= m_boundCount; ++i) s.cumulative[i] += c.counts[i].load(std::memory_order_relaxed);
        sumMicro += c.sumMicro.load(std::memory_order_relaxed);
    }
    for (size_t i = 1; i < s.cumulative.size(); ++i) s.cumulative[i] += s.cumulative[i - 1];
    s.sum = double(sumMicro) * 1e-6;
    return s;
}

std::span<const std::string_view> metricRoutes() { return kRoutes; }

size_t metricRoute(std::string_view name) {
    for (size_t i = 0; i + 1 < std::size(kRoutes); ++i) {
        if (kRoutes[i] == name) return i;
    }
    return std::size(kRoutes) - 1;
}

Metrics::Metrics() {
    static_assert(std::size(kOutcomeNames) == kOutcomes);
    for (size_t i = 0; i < std::size(kRoutes); ++i) {
        m_requests.push_back(std::make_unique<std::array<Counter, kOutcomes>>());
        m_requestSeconds.push_back(std::make_unique<Histogram>(
            std::initializer_list<double>{0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                          0.25, 0.5, 1, 2.5, 5, 10}));
    }
}

void Metrics::requestAnswered(size_t route, int32_t errorSub, int64_t nanos) {
    route = std::min(route, m_requests.size() - 1);
    (*m_requests[route])[outcomeIndex(errorSub)].add();
    m_requestSeconds[route]->observeNanos(nanos);
}

std::string Metrics::render() const {
    std::string out;
    out.reserve(16 * 1024);
    auto label = [](std::string_view key, std::string_view value) {
        return std::string(key) + "=\"" + std::string(value) + "\"";
    };

    family(&out, "brastel_requests_total", "counter", "Requests answered, by route and outcome.");
    for (size_t r = 0; r < m_requests.size(); ++r) {
        for (size_t o = 0; o < kOutcomes; ++o) {
            // Only the pairs that happened: most never do.
            const uint64_t n = (*m_requests[r])[o].value();
            if (n > 0) sample(&out, "brastel_requests_total", label("script", kRoutes[r]) + "," + label("outcome", kOutcomeNames[o]), n);
        }
    }
    family(&out, "brastel_request_duration_seconds", "histogram",
           "Time from a request's first byte to its answer, by route.");
    for (size_t r = 0; r < m_requestSeconds.size(); ++r) {
        histogramSamples(&out, "brastel_request_duration_seconds", label("script", kRoutes[r]), *m_requestSeconds[r]);
    }
    family(&out, "brastel_open_connections", "gauge", "Client connections open now.");
    sample(&out, "brastel_open_connections", "", uint64_t(std::max<int64_t>(0, openConnections.value())));
    family(&out, "brastel_refusals_total", "counter", "Requests and connections refused because a limit was reached.");
    for (size_t i = 0; i < refusals.size(); ++i) {
        sample(&out, "brastel_refusals_total", label("limit", kLimitNames[i]), refusals[i].value());
    }
    family(&out, "brastel_page_cache_hits_total", "counter", "Listing pages answered from the page cache.");
    sample(&out, "brastel_page_cache_hits_total", "", pageCacheHits.value());
    family(&out, "brastel_page_cache_misses_total", "counter", "Listing pages read from the store for the page cache.");
    sample(&out, "brastel_page_cache_misses_total", "", pageCacheMisses.value());
    family(&out, "brastel_writer_group_size", "histogram", "Changes in each group the SQLite writer commits.");
    histogramSamples(&out, "brastel_writer_group_size", "", writerGroupSize);
    family(&out, "brastel_writer_commit_seconds", "histogram", "Time from each group's BEGIN to its COMMIT in the SQLite writer.");
    histogramSamples(&out, "brastel_writer_commit_seconds", "", commitSeconds);
    family(&out, "brastel_db_pool_waits_total", "counter", "Borrowings of a PostgreSQL connection that had to wait.");
    sample(&out, "brastel_db_pool_waits_total", "", poolWaits.value());
    family(&out, "brastel_db_pool_timeouts_total", "counter",
           "Waits for a PostgreSQL connection that gave up at their time-out.");
    sample(&out, "brastel_db_pool_timeouts_total", "", poolTimeouts.value());
    family(&out, "brastel_db_pool_wait_seconds", "histogram", "Time waited for a free PostgreSQL connection.");
    histogramSamples(&out, "brastel_db_pool_wait_seconds", "", poolWaitSeconds);
    family(&out, "brastel_pictures_drawn_total", "counter", "Pictures of designs drawn for web pages.");
    sample(&out, "brastel_pictures_drawn_total", "", picturesDrawn.value());
    return out;
}

Metrics& metrics() {
    static Metrics instance;
    return instance;
}

} // namespace brastel::server
