// GET /metrics on its own listener: the Prometheus text format as a scraper
// reads it (every family named with HELP and TYPE before its samples,
// histograms cumulative), and counters that follow the requests served.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "running_server.h"
#include "server/server_app.h"
#include "test_dir.h"

using namespace brastel::server;

namespace {

constexpr const char* kKey = "Kp4Vw9Rt2Xz7Lm3Q";

// Samples by their full name with labels ("x_total{a=\"b\"}"), after
// checking the text's form; failures are reported with the offending line.
std::map<std::string, double> parseExposition(const std::string& text, std::map<std::string, std::string>* typesOut) {
    std::map<std::string, double> samples;
    std::map<std::string, std::string>& types = *typesOut;
    std::set<std::string> helped;
    std::vector<std::pair<std::string, double>> inOrder;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line.rfind("# HELP ", 0) == 0) {
            std::string name = line.substr(7, line.find(' ', 7) - 7);
            EXPECT_TRUE(helped.insert(name).second) << "HELP twice: " << line;
            EXPECT_GT(line.size(), 8 + name.size()) << "HELP without text: " << line;
            continue;
        }
        if (line.rfind("# TYPE ", 0) == 0) {
            std::istringstream words(line.substr(7));
            std::string name, type;
            words >> name >> type;
            EXPECT_TRUE(type == "counter" || type == "gauge" || type == "histogram") << line;
            EXPECT_TRUE(helped.contains(name)) << "TYPE before HELP: " << line;
            EXPECT_TRUE(types.emplace(name, type).second) << "TYPE twice: " << line;
            continue;
        }
        EXPECT_NE(line[0], '#') << "unknown comment: " << line;
        size_t space = line.rfind(' ');
        if (space == std::string::npos) {
            ADD_FAILURE() << "no value: " << line;
            continue;
        }
        std::string series = line.substr(0, space);
        std::string name = series.substr(0, series.find('{'));
        for (char c : name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << line;
        std::string family = name;
        for (const char* suffix : {"_bucket", "_sum", "_count"}) {
            std::string s = suffix;
            if (family.size() > s.size() && family.compare(family.size() - s.size(), s.size(), s) == 0 &&
                types.contains(family.substr(0, family.size() - s.size())) &&
                types[family.substr(0, family.size() - s.size())] == "histogram") {
                family = family.substr(0, family.size() - s.size());
            }
        }
        EXPECT_TRUE(types.contains(family)) << "a sample of a family without TYPE: " << line;
        if (types[family] == "counter") {
            EXPECT_TRUE(name.ends_with("_total")) << line;
        }
        char* end = nullptr;
        std::string value = line.substr(space + 1);
        double number = value == "+Inf" ? HUGE_VAL : std::strtod(value.c_str(), &end);
        EXPECT_TRUE(value == "+Inf" || (end && *end == '\0')) << "not a number: " << line;
        EXPECT_TRUE(samples.emplace(series, number).second) << "a series twice: " << line;
        inOrder.emplace_back(series, number);
    }
    // Each histogram's buckets, in the order written, only grow, and the
    // last (+Inf) holds as many as its _count.
    for (const auto& [family, type] : types) {
        if (type != "histogram") continue;
        std::map<std::string, double> last;
        for (const auto& [series, value] : inOrder) {
            if (series.rfind(family + "_bucket{", 0) != 0) continue;
            const size_t le = series.find("le=");
            const std::string labels = series.substr(family.size() + 8, le == std::string::npos ? 0 : le - family.size() - 8);
            auto [it, fresh] = last.emplace(labels, value);
            if (!fresh) {
                EXPECT_GE(value, it->second) << series;
                it->second = value;
            }
            if (series.ends_with("le=\"+Inf\"}")) {
                std::string count = family + "_count";
                if (!labels.empty()) count += "{" + labels.substr(0, labels.size() - 1) + "}";
                EXPECT_EQ(value, samples[count]) << series << " against " << count;
            }
        }
        EXPECT_FALSE(last.empty()) << "a histogram without buckets: " << family;
    }
    return samples;
}

class MetricsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = freshTestDir("metrics");
        ServerConfig config;
        config.listenPort = 0;
        config.metricsHost = "127.0.0.1";
        config.metricsPort = 0;
        config.db = (m_dir / "server.sqlite").string();
        config.accessLog = "off";
        config.chkKey = kKey;
        config.ioThreads = 2;
        config.threads = 4;
        config.maxBody = 4096;
        config.registrationsPerHour = 2;
        m_app.start(config);
    }
    void TearDown() override {
        m_app.stop();
        std::filesystem::remove_all(m_dir);
    }

    std::map<std::string, double> scrape(std::map<std::string, std::string>* types = nullptr) {
        std::map<std::string, std::string> ignored;
        httplib::Client client("127.0.0.1", m_app->metricsPort());
        client.set_read_timeout(5, 0);
        auto res = client.Get("/metrics");
        if (!res) {
            ADD_FAILURE() << "no answer from /metrics";
            return {};
        }
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
        return parseExposition(res->body, types ? types : &ignored);
    }

    std::filesystem::path m_dir;
    RunningServer m_app;
};

} // namespace

TEST_F(MetricsTest, EveryFamilyIsNamedAndCountersRiseWithRequests) {
    ASSERT_GT(m_app->metricsPort(), 0);
    std::map<std::string, std::string> types;
    std::map<std::string, double> before = scrape(&types);
    for (const char* family : {"brastel_requests_total", "brastel_request_duration_seconds", "brastel_open_connections",
                               "brastel_refusals_total", "brastel_page_cache_hits_total",
                               "brastel_writer_group_size", "brastel_writer_commit_seconds",
                               "brastel_db_pool_waits_total", "brastel_db_pool_timeouts_total",
                               "brastel_pictures_drawn_total"}) {
        EXPECT_TRUE(types.contains(family)) << family;
    }

    httplib::Client client("127.0.0.1", m_app->port());
    client.set_keep_alive(true);
    for (int i = 0; i < 3; ++i) {
        auto res = client.Post("/brastel/app_init.php", "uuid=&osInfo=Linux&sendtime=1&OS=20",
                               "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
    }
    ASSERT_TRUE(client.Get("/healthz"));
    // Kept open through the scrape: the refusal below closes `client`'s.
    httplib::Client held("127.0.0.1", m_app->port());
    held.set_keep_alive(true);
    ASSERT_TRUE(held.Get("/healthz"));
    auto missing = client.Get("/metrics");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404) << "the scripts' listener does not show the metrics";
    ASSERT_TRUE(client.Post("/brastel/app_init.php", std::string(8192, 'x'), "application/x-www-form-urlencoded"));

    std::map<std::string, double> after = scrape();
    auto rose = [&](const std::string& series) { return after[series] - before[series]; };
    EXPECT_EQ(rose("brastel_requests_total{script=\"app_init.php\",outcome=\"ok\"}"), 2);
    EXPECT_EQ(rose("brastel_requests_total{script=\"app_init.php\",outcome=\"rate_limited\"}"), 1);
    EXPECT_EQ(rose("brastel_requests_total{script=\"app_init.php\",outcome=\"body_too_large\"}"), 1);
    EXPECT_EQ(rose("brastel_requests_total{script=\"healthz\",outcome=\"ok\"}"), 2);
    EXPECT_EQ(rose("brastel_requests_total{script=\"other\",outcome=\"unknown_script\"}"), 1);
    EXPECT_EQ(rose("brastel_request_duration_seconds_count{script=\"app_init.php\"}"), 4);
    EXPECT_EQ(rose("brastel_request_duration_seconds_bucket{script=\"healthz\",le=\"+Inf\"}"), 2);
    EXPECT_EQ(rose("brastel_refusals_total{limit=\"registrations\"}"), 1);
    EXPECT_EQ(rose("brastel_refusals_total{limit=\"body\"}"), 1);
    EXPECT_GE(rose("brastel_writer_group_size_count"), 1) << "the registrations went through the writer";
    EXPECT_GE(after["brastel_open_connections"], 1) << "a client's connection is still open";

    httplib::Client scraper("127.0.0.1", m_app->metricsPort());
    auto elsewhere = scraper.Get("/brastel/app_init.php");
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->status, 404);
}
