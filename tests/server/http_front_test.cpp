// The HTTP front under clients that do not behave like the app: pipelining,
// bodies over the limit or compressed, slow headers, too many connections
// and half-closed requests. Raw sockets on 127.0.0.1, so every byte sent is
// the test's own; each read is bounded by a socket time-out.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "server/server_app.h"
#include "server/sqlite_handle.h"
#include "test_dir.h"
#include "wire/check_key.h"
#include "wire/design_form.h"
#include "wire/form.h"

using namespace brastel;
using namespace brastel::server;
namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

// startServer gives this to the server and upload() computes its check value from it, so both
// sides work from one key.
constexpr const char* kKey = "Kp4Vw9Rt2Xz7Lm3Q";

// One blocking client connection whose reads give up after `timeout`.
class RawClient {
public:
    explicit RawClient(int port, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) : m_socket(m_io) {
        // A failed connect is kept in m_connected instead of thrown; the sends and reads after it
        // then report failure.
        boost::system::error_code ec;
        m_socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(port)), ec);
        m_connected = !ec;
        timeval tv{long(timeout.count() / 1000), long(timeout.count() % 1000) * 1000};
        ::setsockopt(m_socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    bool connected() const { return m_connected; }

    bool send(std::string_view bytes) {
        boost::system::error_code ec;
        // asio::write goes on until all bytes are handed over or an error occurs, so true means
        // the whole text went out.
        asio::write(m_socket, asio::buffer(bytes.data(), bytes.size()), ec);
        return !ec;
    }
    // Ends the sending side only. The server sees the end of input, while answer() can still read
    // what it sends back.
    void shutdownWrite() {
        boost::system::error_code ec;
        m_socket.shutdown(tcp::socket::shutdown_send, ec);
    }

    // The next answer, or nothing when the connection ended or timed out.
    std::optional<http::response<http::string_body>> answer() {
        http::response<http::string_body> res;
        boost::system::error_code ec;
        // Reads exactly one message. Bytes of the following answers that arrive with it stay in
        // m_buffer for the next call, which is how pipelined answers are taken one by one. A
        // message cut short counts as no answer.
        http::read(m_socket, m_buffer, res, ec);
        if (ec) return std::nullopt;
        return res;
    }

    // True when the server closed the connection (rather than the read
    // timing out) with nothing more to read.
    bool closedByServer() {
        char byte;
        boost::system::error_code ec;
        // Reads the socket directly and does not look in m_buffer, so call it once the expected
        // answers have been taken. A leftover byte makes it false. A reset counts as closed
        // because TCP may send one when a side closes with input still unread.
        size_t n = m_socket.read_some(asio::buffer(&byte, 1), ec);
        return n == 0 && (ec == asio::error::eof || ec == asio::error::connection_reset);
    }

private:
    // Must stay above m_socket: the socket is built on this context and has to be destroyed before
    // it.
    asio::io_context m_io;
    tcp::socket m_socket;
    boost::beast::flat_buffer m_buffer;
    bool m_connected = false;
};

// Each extra header must bring its own line end, since Content-Length follows directly. The length
// is that of the body given, so a test that wants a broken request cuts the finished text.
std::string post(const std::string& path, const std::string& body, const std::string& extraHeaders = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// HTTP/1.1 without a Connection header keeps the connection open, which the pipelining, connection
// cap and stop tests rely on.
const std::string kHealth = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// A registration of an identity this server may have issued: taken back,
// and echoed in the answer, which tells the answers apart.
std::string identity(int n) {
    // 32 hex digits and the closing zero byte. identity(77) is thirty zeros followed by 4d.
    char text[33];
    std::snprintf(text, sizeof text, "%032x", n);
    return text;
}
std::string registration(const std::string& uuid) {
    return post("/brastel/app_init.php", "uuid=" + uuid + "&osInfo=Linux&sendtime=1&OS=20");
}
// An upload of a design told apart by `seed`, with `jewels` jewels.
std::string upload(const std::string& uuid, int seed, int jewels) {
    saveItemInfo design;
    int n = 0;
    // Each field gets a different number and no two seeds share one while there are under 1000
    // fields: seed 2 gives 2000, 2001 and so on.
    for (const RecordField& f : recordFields()) design.*f.member = seed * 1000 + n++;
    auto array = std::make_shared<JewelArray>();
    for (int j = 0; j < jewels; ++j) {
        // All fields of one jewel hold the same number: seed 5 with two jewels gives 5 and 6. The
        // caller keeps the count between 0 and 6.
        for (const JewelField& f : jewelFields()) (*array)[size_t(j)].*f.member = seed + j;
    }
    design.jitemCnt = jewels;
    design.structJewelArr = array;
    // The "1" in the check value is the same text as the sendtime sent beside it; change both
    // together.
    Form form = {{"uuid", uuid}, {"chkKey", getNetChkKey("1", uuid, kKey)}, {"sendtime", "1"}};
    appendUploadFields(form, design);
    return post("/brastel/app_updataBrastelData.php", encodeForm(form));
}

// Runs a real ServerApp on a thread of its own, with the test as its client over TCP. A test calls
// startServer first, since the settings differ from test to test, and TearDown stops the server
// whether the test passed or not.
class HttpFrontTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The server goes first because its database lies in the directory removed next.
        stopServer();
        std::filesystem::remove_all(m_dir);
    }

    void startServer(const std::function<void(ServerConfig&)>& adjust = {}) {
        m_dir = freshTestDir("front");
        m_config = ServerConfig{};
        // Port 0 lets the system choose a free one, so test runs do not collide; the tests ask
        // m_app->port() for the real number.
        m_config.listenPort = 0;
        m_config.db = (m_dir / "server.sqlite").string();
        m_config.accessLog = "off";
        m_config.chkKey = kKey;
        m_config.ioThreads = 2;
        m_config.threads = 4;
        // Every request comes from one address; the front's tests are not
        // about the per-address limits.
        m_config.registrationsPerHour = 0;
        // Runs after the defaults above and before the server is created, so a test can override
        // any of them.
        if (adjust) adjust(m_config);
        std::string error;
        m_app = ServerApp::create(m_config, &error);
        ASSERT_TRUE(m_app) << error;
        // run() keeps this thread busy until stop() is called, so m_app must not be destroyed
        // before the thread is joined.
        m_thread = std::thread([this] { m_app->run(); });
    }

    // The order matters: stop() lets run() return, join() waits for that, and only then is the app
    // destroyed. The checks let it run after a failed start, or after a test that has already
    // stopped and joined by itself.
    void stopServer() {
        if (m_app) m_app->stop();
        if (m_thread.joinable()) m_thread.join();
        m_app.reset();
    }

    // Opens a new connection each time, so it also shows that the server still accepts clients,
    // and it takes one place under the connection cap. It returns false instead of failing the
    // test, which lets callers retry.
    bool healthy() {
        RawClient client(m_app->port());
        if (!client.send(kHealth)) return false;
        auto res = client.answer();
        return res && res->result_int() == 200 && res->body() == "ok\n";
    }

    // Asks the store directly and not over HTTP, so it shows whether a request was applied even
    // when no answer came back.
    bool knowsDevice(const std::string& uuid) {
        StoreError error = StoreError::None;
        return m_app->store().findDevice(uuid, &error).has_value();
    }

    std::filesystem::path m_dir;
    ServerConfig m_config;
    std::unique_ptr<ServerApp> m_app;
    // Must be joined before the fixture is destroyed: a std::thread that is still joinable ends
    // the whole program.
    std::thread m_thread;
};

} // namespace

TEST_F(HttpFrontTest, AnswersFiftyOnePipelinedRequestsInOrder) {
    startServer();
    std::string burst;
    // Requests 4, 9, and so on up to 49 are health checks, 10 of the 51; the other 41 each
    // register their own identity. An answer in the wrong place shows up as the wrong body or the
    // wrong uuid.
    for (int i = 0; i < 51; ++i) burst += i % 5 == 4 ? kHealth : registration(identity(1000 + i));
    RawClient client(m_app->port());
    // The whole burst is written before the first answer is read, so the server has to queue
    // requests or answers.
    ASSERT_TRUE(client.send(burst));
    for (int i = 0; i < 51; ++i) {
        auto res = client.answer();
        ASSERT_TRUE(res) << "answer " << i << " missing";
        EXPECT_EQ(res->result_int(), 200) << i;
        if (i % 5 == 4) {
            EXPECT_EQ(res->body(), "ok\n") << i;
        } else {
            EXPECT_NE(res->body().find("\"uuid\":\"" + identity(1000 + i) + "\""), std::string::npos)
                << i << ": " << res->body();
        }
    }
}

// Uploads wait for their commit without a thread of their own; their
// answers must still come back in request order, each after its design is
// stored.
TEST_F(HttpFrontTest, PipelinedUploadsAreAnsweredInOrderOnceStored) {
    // Twenty uploads from one identity come back to back, so both limits on the pace of uploads
    // are set to 0.
    startServer([](ServerConfig& c) {
        c.uploadInterval = 0;
        c.uploadsPerMinute = 0;
    });
    const std::string uuid = identity(77);
    {
        // Waiting for this answer makes sure the device is registered before the burst, which goes
        // over another connection.
        RawClient client(m_app->port());
        ASSERT_TRUE(client.send(registration(uuid)));
        ASSERT_TRUE(client.answer());
    }
    constexpr int kRequests = 30;
    std::string burst;
    // Every third request is a health check, which leaves 20 uploads with 0 to 6 jewels. The quick
    // checks stand between uploads that wait for a commit and must not overtake them.
    for (int i = 0; i < kRequests; ++i) burst += i % 3 == 2 ? kHealth : upload(uuid, i, i % 7);
    RawClient client(m_app->port());
    ASSERT_TRUE(client.send(burst));
    int64_t last = 0;
    int uploads = 0;
    for (int i = 0; i < kRequests; ++i) {
        auto res = client.answer();
        ASSERT_TRUE(res) << "answer " << i << " missing";
        ASSERT_EQ(res->result_int(), 200) << i;
        if (i % 3 == 2) {
            EXPECT_EQ(res->body(), "ok\n") << i;
            continue;
        }
        const std::string& body = res->body();
        ASSERT_NE(body.find("\"errorstatus\":0"), std::string::npos) << i << ": " << body;
        size_t at = body.find("\"infoNo\":");
        ASSERT_NE(at, std::string::npos) << i << ": " << body;
        // The searched text is 9 characters long, so this starts at the first digit; stoll stops
        // at the first character after the number.
        int64_t infoNo = std::stoll(body.substr(at + 9));
        // The numbers must rise strictly, starting above 0. Answers that changed places would show
        // a smaller number after a larger one.
        EXPECT_GT(infoNo, last) << "answer " << i << " out of order";
        last = infoNo;
        ++uploads;
    }
    StoreError error = StoreError::None;
    auto device = m_app->store().findDevice(uuid, &error);
    ASSERT_TRUE(device);
    // Counted right after the last answer, without a wait: an upload answered before it was stored
    // could be missing from the total of 20.
    EXPECT_EQ(m_app->store().listPage(protocol::ListMode::Own, *device, 0, 0).total, uploads);
}

// The limit is 65536 bytes. The declared length of 10000000 can be refused from the header alone,
// but a chunked body announces no size, so the server has to count as it reads: four chunks of
// 16384 just fit and the fifth is too much.
TEST_F(HttpFrontTest, RefusesBodiesOverTheLimitChunkedOrNot) {
    startServer([](ServerConfig& c) { c.maxBody = 64 * 1024; });
    const std::string chunk = std::string(16 * 1024, 'x');
    struct Case {
        const char* what;
        std::string head;
        bool chunked;
    } cases[] = {
        {"declared length", "POST /brastel/app_init.php HTTP/1.1\r\nHost: a\r\nContent-Length: 10000000\r\n\r\n", false},
        {"chunked", "POST /brastel/app_init.php HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n", true},
    };
    for (const Case& c : cases) {
        RawClient client(m_app->port());
        ASSERT_TRUE(client.send(c.head)) << c.what;
        // Sent until the server answers: it must refuse while reading, long
        // before the 1 MB this loop would send.
        std::thread sender([&client, &chunk, chunked = c.chunked] {
            for (int i = 0; i < 64; ++i) {
                // Chunk sizes are hexadecimal: 4000 is 16384, the length of `chunk`. The closing
                // zero chunk is never sent, so the body does not end properly.
                std::string piece = chunked ? "4000\r\n" + chunk + "\r\n" : chunk;
                if (!client.send(piece)) return;
            }
        });
        auto res = client.answer();
        // Joined before the checks, since a failing ASSERT returns at once and destroying a
        // running thread would end the program.
        sender.join();
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->result_int(), 413) << c.what;
        EXPECT_NE(res->body().find("\"errorstatusSub\":20108"), std::string::npos) << c.what << ": " << res->body();
        // The rest of the refused body may still be on its way and would be taken for the next
        // request, so the connection cannot be reused.
        EXPECT_FALSE(res->keep_alive()) << c.what;
    }
    EXPECT_TRUE(healthy());
}

TEST_F(HttpFrontTest, RefusesCompressedBodies) {
    startServer();
    // "identity" means no compression and must pass. The list "identity, deflate" needs the whole
    // header looked at, not just its first entry.
    struct Case {
        const char* what;
        std::string header;
        int status;
    } cases[] = {
        {"gzip content", "Content-Encoding: gzip\r\n", 415},
        {"deflate, identity", "Content-Encoding: identity, deflate\r\n", 415},
        {"identity", "Content-Encoding: identity\r\n", 200},
    };
    for (const Case& c : cases) {
        RawClient client(m_app->port());
        ASSERT_TRUE(client.send(post("/brastel/app_init.php", "uuid=&osInfo=x&sendtime=1&OS=20", c.header)));
        auto res = client.answer();
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->result_int(), c.status) << c.what;
    }
    // A transfer coding other than chunked is a compressed body too.
    RawClient client(m_app->port());
    // The chunks are well formed and carry the 3 bytes abc, so the refusal is for the coding named
    // in the header and not for broken framing.
    ASSERT_TRUE(client.send("POST /brastel/app_init.php HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"
                            "3\r\nabc\r\n0\r\n\r\n"));
    auto res = client.answer();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->result_int(), 415);
}

// Twenty clients stop inside their headers, more than the 2 I/O threads and 4 workers of
// startServer together. If a waiting connection held a thread, healthy() could not get its answer.
TEST_F(HttpFrontTest, SlowHeadersHitTheDeadlineWhileOthersAreServed) {
    startServer([](ServerConfig& c) { c.readTimeout = 1; });
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<RawClient>(m_app->port()));
        ASSERT_TRUE(slow.back()->send("POST /brastel/app_init.php HTTP/1.1\r\n"));
    }
    auto start = std::chrono::steady_clock::now();
    // A header line every 200 ms would keep a per-read time-out happy forever.
    for (int line = 0; line < 4; ++line) {
        // The result is ignored, as the server may already have closed some of these. Four rounds
        // of 200 ms take at least 0.8 s, so the lines keep coming through most of the 1 s
        // deadline.
        for (auto& client : slow) client->send("X-Slow: " + std::to_string(line) + "\r\n");
        EXPECT_TRUE(healthy()) << "a normal client waits behind slow ones";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // closedByServer() also demands that nothing is left to read, so the deadline has to close the
    // connection without sending an answer.
    for (auto& client : slow) EXPECT_TRUE(client->closedByServer());
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(4)) << "closed by the 1 s request deadline, not by chance";
}

TEST_F(HttpFrontTest, RefusesConnectionsOverTheCapAndServesAgainBelowIt) {
    startServer([](ServerConfig& c) { c.maxConnections = 4; });
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawClient>(m_app->port()));
        // One answer each, so every one of them is surely open and counted.
        ASSERT_TRUE(held.back()->send(kHealth));
        ASSERT_TRUE(held.back()->answer());
    }
    RawClient extra(m_app->port());
    // The server may refuse before it reads anything, so a failed send is no error here; the 503
    // is what counts.
    extra.send(kHealth);
    auto refused = extra.answer();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result_int(), 503);

    // Destroying the client closes its socket, leaving three connections and room for the one
    // healthy() opens.
    held.pop_back();
    // The server learns of the close on its own time; bounded retries.
    bool served = false;
    // At most 200 pauses of 10 ms, 2 s of waiting in all, besides the time the requests take.
    for (int attempt = 0; attempt < 200 && !served; ++attempt) {
        served = healthy();
        if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(served);
}

// Without the page cache a listing on an I/O thread keeps its read open for
// the thread's next one: each must still see the uploads answered before
// it, and the read must end once the thread has nothing left to do, or it
// would keep the log from being folded back into the database.
TEST_F(HttpFrontTest, ListingsWithoutThePageCacheSeeEveryUploadAndEndTheirReadWhenIdle) {
    startServer([](ServerConfig& c) {
        c.pageCache = 0;
        c.ioThreads = 1;
        c.uploadInterval = 0;
        c.uploadsPerMinute = 0;
    });
    const std::string uuid = identity(91);
    RawClient client(m_app->port());
    ASSERT_TRUE(client.send(registration(uuid)));
    ASSERT_TRUE(client.answer());
    const std::string listing =
        post("/brastel/app_getDataListBrastel.php",
             encodeForm({{"uuid", uuid}, {"chkKey", getNetChkKey("1", uuid, kKey)}, {"sendtime", "1"},
                         {"PAGEITEMCNT", "4"}, {"pageCnt", "1"}, {"selectMode", "1"}}));
    auto listedTotal = [&]() -> std::string {
        if (!client.send(listing)) return "no answer";
        auto res = client.answer();
        if (!res) return "no answer";
        size_t at = res->body().find("\"ttlSWCnt\":");
        return at == std::string::npos ? res->body() : res->body().substr(at + 11, 1);
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(listedTotal(), std::to_string(i));
        ASSERT_TRUE(client.send(upload(uuid, i, 2)));
        auto res = client.answer();
        ASSERT_TRUE(res);
        ASSERT_NE(res->body().find("\"errorstatus\":0"), std::string::npos) << res->body();
    }
    EXPECT_EQ(listedTotal(), "3");

    std::string error;
    SqliteConnection other;
    ASSERT_TRUE(other.open(m_config.db, 10, &error)) << error;
    bool restarted = false;
    for (int i = 0; i < 200 && !restarted; ++i) {
        auto checkpoint = other.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
        restarted = checkpoint.step() == SQLITE_ROW && checkpoint.columnInt(0) == 0;
        if (!restarted) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(restarted) << "an idle I/O thread still holds a read";
}

// The header limit holds for the start line, the fields and the blank line
// together: the parser's own limit counts only what one read brings, so
// many small fields used to pass it in pieces.
TEST_F(HttpFrontTest, RefusesHeadersAboveSixteenKilobytesInTotal) {
    startServer();
    auto fields = [](int count, size_t valueSize) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "X-F" + std::to_string(i) + ": " + std::string(valueSize, 'v') + "\r\n";
        return text;
    };
    struct Case {
        const char* what;
        std::string extra;
        int status;
    } cases[] = {
        {"many small fields, 15 KB in all", fields(300, 40), 200},
        {"one field of 15 KB", fields(1, 15 * 1024), 200},
        {"many small fields, 20 KB in all", fields(400, 40), 400},
        {"many small fields, 64 KB in all", fields(1300, 40), 400},
        {"one field of 17 KB", fields(1, 17 * 1024), 400},
    };
    for (const Case& c : cases) {
        RawClient client(m_app->port());
        ASSERT_TRUE(client.send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n" + c.extra + "\r\n")) << c.what;
        auto res = client.answer();
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->result_int(), c.status) << c.what;
        if (c.status == 400) {
            EXPECT_NE(res->body().find("\"errorstatusSub\":20100"), std::string::npos) << c.what << ": " << res->body();
        }
    }
    // Requests pipelined behind each other are each held to the limit on
    // their own, not together.
    std::string burst;
    for (int i = 0; i < 4; ++i) burst += "GET /healthz HTTP/1.1\r\nHost: a\r\n" + fields(200, 40) + "\r\n";
    RawClient client(m_app->port());
    ASSERT_TRUE(client.send(burst));
    for (int i = 0; i < 4; ++i) {
        auto res = client.answer();
        ASSERT_TRUE(res) << i;
        EXPECT_EQ(res->result_int(), 200) << i;
    }
}

// Every line reaches the file within a second while the server runs, also
// when nothing follows it: the last lines before a crash are not lost.
TEST_F(HttpFrontTest, AccessLogLinesReachTheFileWithinASecond) {
    for (const char* format : {"text", "json"}) {
        std::filesystem::path logPath;
        startServer([&](ServerConfig& c) {
            logPath = std::filesystem::path(c.db).parent_path() / "access.log";
            c.accessLog = logPath.string();
            c.accessLogFormat = *accessLogFormatNamed(format);
        });
        RawClient client(m_app->port());
        // A path with a quote and a backslash: the JSON line must still parse.
        ASSERT_TRUE(client.send("GET /x\"y\\z HTTP/1.1\r\nHost: a\r\n\r\n"));
        ASSERT_TRUE(client.answer());
        const auto answered = std::chrono::steady_clock::now();
        std::string line;
        while (line.empty() && std::chrono::steady_clock::now() - answered < std::chrono::seconds(1)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::ifstream in(logPath);
            std::getline(in, line);
        }
        ASSERT_FALSE(line.empty()) << format << ": no line a second after the answer";
        if (std::string_view(format) == "json") {
            auto parsed = nlohmann::json::parse(line, nullptr, false);
            ASSERT_TRUE(parsed.is_object()) << line;
            EXPECT_EQ(parsed["path"], "/x\"y\\z") << line;
            EXPECT_EQ(parsed["status"], 404) << line;
            EXPECT_EQ(parsed["client"], "127.0.0.1") << line;
            EXPECT_EQ(parsed["sub"], 20110) << line;
        } else {
            EXPECT_NE(line.find(" 127.0.0.1 GET /x\"y\\z 404 sub=20110 dev=- acct=0 bytes="), std::string::npos) << line;
        }
        stopServer();
        std::filesystem::remove_all(m_dir);
    }
}

// A client that half-closes after its request still gets the answer; one
// that half-closes in the middle of its request has nothing applied.
TEST_F(HttpFrontTest, HalfClosedRequestsAreAnsweredOrNotApplied) {
    startServer();
    const std::string whole = identity(7), cut = identity(8);
    {
        RawClient client(m_app->port());
        ASSERT_TRUE(client.send(registration(whole)));
        // The request is complete, so the end of input must not be taken for a client that has
        // gone away.
        client.shutdownWrite();
        auto res = client.answer();
        ASSERT_TRUE(res);
        EXPECT_NE(res->body().find(whole), std::string::npos) << res->body();
        EXPECT_TRUE(client.closedByServer());
    }
    EXPECT_TRUE(knowsDevice(whole));
    {
        std::string request = registration(cut);
        RawClient client(m_app->port());
        // Cuts "me=1&OS=20" off the end. The full uuid has arrived, but Content-Length still
        // promises 10 more bytes, so a server that acted on a partial body would register the
        // device.
        ASSERT_TRUE(client.send(request.substr(0, request.size() - 10)));
        client.shutdownWrite();
        EXPECT_FALSE(client.answer());
    }
    EXPECT_TRUE(healthy());
    EXPECT_FALSE(knowsDevice(cut));
}

TEST_F(HttpFrontTest, KeepsHttp10AndExpectContinueApart) {
    startServer();
    {
        RawClient client(m_app->port());
        // HTTP/1.0 closes after the answer unless the client asks otherwise. Beast writes the
        // version as 10 for 1.0 and 11 for 1.1.
        ASSERT_TRUE(client.send("GET /healthz HTTP/1.0\r\n\r\n"));
        auto res = client.answer();
        ASSERT_TRUE(res);
        EXPECT_EQ(res->version(), 10);
        EXPECT_FALSE(res->keep_alive());
        EXPECT_TRUE(client.closedByServer());
    }
    {
        RawClient client(m_app->port());
        std::string body = "uuid=&osInfo=x&sendtime=1&OS=20";
        // Only the headers go out. The body is held back until the server has sent its 100, so a
        // server that waited for the body first would leave both sides waiting.
        ASSERT_TRUE(client.send("POST /brastel/app_init.php HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\n"
                                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n"));
        // An answer of status 100 has no body, so answer() returns after its headers and the next
        // call reads the real one.
        auto interim = client.answer();
        ASSERT_TRUE(interim);
        EXPECT_EQ(interim->result_int(), 100);
        ASSERT_TRUE(client.send(body));
        auto res = client.answer();
        ASSERT_TRUE(res);
        EXPECT_EQ(res->result_int(), 200);
        EXPECT_NE(res->body().find("\"isInitApp\":1"), std::string::npos) << res->body();
    }
}

// Each case has its own connection, as the server may close one after a bad request. Even input
// that is not HTTP must get an answer with errorstatus 1 in its body. The chunk size "zz" is not
// hexadecimal, and the last case is a known script asked for with the wrong method.
TEST_F(HttpFrontTest, MalformedRequestsAreRefusedAndTheServerGoesOn) {
    startServer();
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"not HTTP", "HELLO\r\n\r\n", 400},
        {"bad chunk size", "POST /brastel/app_init.php HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
        {"unknown script", post("/brastel/nothing.php", "a=1"), 404},
        {"outside the base path", post("/other/app_init.php", "a=1"), 404},
        {"GET of a script", "GET /brastel/app_init.php HTTP/1.1\r\n\r\n", 404},
    };
    for (const Case& c : cases) {
        RawClient client(m_app->port());
        ASSERT_TRUE(client.send(c.bytes)) << c.what;
        auto res = client.answer();
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->result_int(), c.status) << c.what;
        EXPECT_NE(res->body().find("\"errorstatus\":1"), std::string::npos) << c.what << ": " << res->body();
    }
    EXPECT_TRUE(healthy());
}

// Stopping closes idle keep-alive connections at once rather than waiting
// out their time-out, and still answers a request already being read.
TEST_F(HttpFrontTest, StopClosesIdleConnectionsAndFinishesTheRequestInHand) {
    // Such a long keep-alive time-out means that the closes seen below come from stop() and not
    // from the timer.
    startServer([](ServerConfig& c) { c.keepAliveTimeout = 600; });
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 10; ++i) {
        idle.push_back(std::make_unique<RawClient>(m_app->port()));
        ASSERT_TRUE(idle.back()->send(kHealth));
        ASSERT_TRUE(idle.back()->answer());
    }
    std::string request = registration(identity(42));
    RawClient inHand(m_app->port());
    // Holds back the last 4 bytes, "S=20", so the request is begun but cannot be answered yet.
    ASSERT_TRUE(inHand.send(request.substr(0, request.size() - 4)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the server has read the start

    // Calls stop() directly and not stopServer(), which would join the server thread before the
    // rest of the request had been sent.
    m_app->stop();
    for (auto& client : idle) EXPECT_TRUE(client->closedByServer());
    ASSERT_TRUE(inHand.send(request.substr(request.size() - 4)));
    auto res = inHand.answer();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->result_int(), 200);
    EXPECT_FALSE(res->keep_alive()) << "a stopping server closes after the answer";
    // Returns only when run() has ended, so it also shows that the server finishes after its last
    // answer. TearDown then finds nothing left to join.
    m_thread.join();
}
