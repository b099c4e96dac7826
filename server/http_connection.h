// One client connection of the HTTP front: reads requests one after another
// (pipelined ones from the same buffer, in order), hands each script to the
// worker threads and writes the answers, under the idle, read, write and
// lifetime deadlines and the body limit. Lives on one I/O thread.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/access_log.h"
#include "server/answer_head.h"
#include "server/config.h"
#include "server/share_service.h"

namespace brastel::server {

class HttpConnection;
class GalleryService;

// What every connection of one front shares.
struct FrontShared {
    FrontShared(const ServerConfig& c, ShareService& s, AccessLog& l, boost::asio::thread_pool& w)
        : config(c), service(s), log(l), workers(w) {}

    const ServerConfig& config;
    ShareService& service;
    AccessLog& log;
    // The scripts that may wait on a commit or on the disk run here, not on
    // an I/O thread: they must not hold up the other connections of that
    // thread.
    boost::asio::thread_pool& workers;
    // The web pages and pictures of the shared designs; null: none served.
    GalleryService* gallery = nullptr;
    std::atomic<int> open{0};
    std::atomic<bool> stopping{false};

    // The open connections, so that stopping can reach each of them.
    std::mutex registryMutex;
    std::unordered_map<const HttpConnection*, std::weak_ptr<HttpConnection>> registry;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    using Clock = std::chrono::steady_clock;

    HttpConnection(boost::asio::ip::tcp::socket socket, FrontShared& front);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Both post to the connection's own I/O thread, so any thread may call.
    void start();
    // Closes the connection now if it waits for a request; otherwise after
    // the answer to the request it is reading or handling.
    void stop();

    // A connection above the cap: a short 503, then closed.
    static void refuseBusy(boost::asio::ip::tcp::socket socket);

private:
    enum class Phase { Idle, Reading, Handling, Writing, Closing };
    using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

    void awaitRequest();
    void readHeader();
    void parseHeader();
    // The method, path and route of the request, once its first line is read.
    void noteTarget();
    void onHeader(boost::beast::error_code ec);
    void readBody();
    void onBody(boost::beast::error_code ec);
    void route();
    void runScript(std::string script);
    // A GET of the gallery's: answered on the workers (a picture may wait
    // for its drawing, a page for the database).
    void runWeb();
    Answer serve(const std::string& script, std::string_view body, RequestNote* note);
    // Hands an answer made on another thread (a worker, the writer) to this
    // connection's loop; dropped unless the request is still the hand-off
    // `handOff` and unanswered.
    void respondFromElsewhere(Answer answer, RequestNote note, uint64_t handOff);
    // Before a request goes to another thread: a new hand-off, and (unless
    // the store bounds its own waits) the refusal armed for when its answer
    // is late. Returns the store's deadline for the request.
    Clock::time_point handOff();
    void runOnWorkers(std::string script);
    // An answer made for this request, with `fields` in wire form.
    void respond(boost::beast::http::status status, Answer body, std::string_view fields, const RequestNote& note,
                 bool closeAfter);
    // An answer shared with other requests (a kept page or picture).
    void respondReady(std::shared_ptr<const ReadyAnswer> answer, Dated dated);
    void send(int status, std::string_view fields, const Answer& body, Dated dated, const RequestNote& note,
              bool closeAfter);
    void refuse(boost::beast::http::status status, ServerError error, bool closeAfter);
    void onReadFailed(boost::beast::error_code ec);
    std::string clientBehindProxy(const boost::beast::http::fields& fields) const;
    void onWritten(boost::beast::error_code ec, bool keepOpen);
    // The request's counts and time in the metrics.
    void countAnswer(ServerError error, int64_t nanos) const;
    void closeGracefully();
    void drain(size_t drained);
    void close();

    FrontShared& m_front;
    boost::beast::tcp_stream m_stream;
    boost::beast::flat_buffer m_buffer;
    std::optional<Parser> m_parser;
    // The answer being written: its head, its body (this request's own or
    // a shared one, held until written) and the buffers of the one gathered
    // write. The strings and the vector keep their space between answers.
    std::string m_head;
    Answer m_body;
    std::shared_ptr<const ReadyAnswer> m_ready;
    std::vector<boost::asio::const_buffer> m_out;
    // The request being handled elsewhere (m_handOff counts the hand-offs:
    // an answer or a refusal for an earlier one is dropped), its script and
    // the identity its refusal is answered to.
    boost::asio::steady_timer m_answerTimer;
    uint64_t m_handOff = 0;
    std::string m_script;
    std::string m_uuid;
    boost::asio::ip::address m_peerAddress;
    bool m_peerIsProxy = false; // inside the trusted proxies' ranges
    std::string m_peer;
    // The request's client: the peer, or whom a trusted proxy names.
    std::string m_client;
    std::string m_method = "-", m_path = "-";
    Clock::time_point m_opened, m_requestStart;
    int m_served = 0;
    size_t m_route = 0; // the request's route in the metrics (metricRoute)
    uint32_t m_headerBytes = 0; // of the request being read, taken by the parser so far
    Phase m_phase = Phase::Idle;
    bool m_headOnly = false; // a HEAD: the answer's head without its body
    bool m_stopping = false;
    std::unique_ptr<char[]> m_drainSpace;
};

} // namespace brastel::server
