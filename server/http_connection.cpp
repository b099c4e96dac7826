#include "server/http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/rfc7230.hpp>

#include <cstdio>
#include <span>

#include "server/metrics.h"
#include "server/gallery/gallery_service.h"
#include "wire/protocol.h"

namespace brastel::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// The fields of every protocol answer, as they have always been sent.
constexpr std::string_view kJsonFields = "Content-Type: application/json\r\n";
// Far above any header the app or a browser sends; a longer one is refused.
constexpr uint32_t kHeaderLimit = 16 * 1024;
// Bytes asked of the kernel per read: a pipelined burst of small requests
// usually arrives in one read.
constexpr size_t kReadChunk = 16 * 1024;
// After a refusal the rest of the request is read and dropped for a moment,
// so that closing does not reset the connection before the client has read
// the refusal; bounded in time and bytes.
constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr size_t kDrainLimit = 1024 * 1024;
constexpr size_t kDrainChunk = 16 * 1024;

// Listings are reads that never wait on a writer: from the page cache one
// takes a few microseconds, from the store some tens, less than handing it
// to a worker and back (two thread wake-ups, which cost a third of the
// listing rate on two cores). So they run on the I/O thread, which reads
// the store only from what the kernel holds in memory (ThreadMustNotWait):
// one that would need the disk fails at the first page missing, at once,
// and is handed to the workers, so that the loop's other connections never
// wait on the disk. Every other script but an upload may wait on a commit
// and runs on the workers.
//
// A request handed to another thread is refused this long after the store's
// own deadline (RequestDeadline) if no answer has come, so that an answer
// the store finishes just in time still goes out.
constexpr auto kAnswerSlack = std::chrono::milliseconds(250);

const size_t kOtherRoute = metricRoute("");
const size_t kHealthRoute = metricRoute("healthz");
const size_t kGalleryRoute = metricRoute("gallery");

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr std::string_view kBusy = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// True when every coding in the header's token list is one of `allowed`
// (or the header is absent).
bool onlyCodings(const http::fields& fields, http::field name, std::initializer_list<std::string_view> allowed) {
    for (auto it = fields.find(name); it != fields.end() && it->name() == name; ++it) {
        for (auto coding : http::token_list(it->value())) {
            bool ok = false;
            for (std::string_view a : allowed) ok = ok || equalsIgnoringCase(coding, a);
            if (!ok) return false;
        }
    }
    return true;
}

// "app_init.php": letters and underscores, then ".php".
bool isScriptName(std::string_view name) {
    constexpr std::string_view kSuffix = ".php";
    if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
    for (char c : name.substr(0, name.size() - kSuffix.size())) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) return false;
    }
    return true;
}

// A read that ended because the client went away or was too slow, rather
// than because it sent something malformed.
bool isDisconnect(beast::error_code ec) {
    return ec == http::error::end_of_stream || ec == http::error::partial_message || ec == beast::error::timeout ||
           ec == asio::error::operation_aborted || ec == asio::error::eof || ec == asio::error::connection_reset ||
           ec.category() != http::make_error_code(http::error::end_of_stream).category();
}

// Scripts answer 200 even to refusals (the app reads "errorstatus"); only a
// script that does not exist is 404.
http::status statusFor(const RequestNote& note) {
    return note.error == ServerError::UnknownScript ? http::status::not_found : http::status::ok;
}

// The gallery's view of a request: its target split at the query.
WebRequest webRequest(std::string_view target, std::string_view ifNoneMatch) {
    const size_t question = target.find('?');
    WebRequest request;
    request.target = target;
    request.path = target.substr(0, question);
    if (question != std::string_view::npos) request.query = target.substr(question + 1);
    request.ifNoneMatch = ifNoneMatch;
    return request;
}

} // namespace

HttpConnection::HttpConnection(asio::ip::tcp::socket socket, FrontShared& front)
    : m_front(front), m_stream(std::move(socket)), m_buffer(kHeaderLimit + 4 * kReadChunk),
      m_answerTimer(m_stream.get_executor()), m_opened(Clock::now()) {
    m_front.open.fetch_add(1, std::memory_order_relaxed);
    metrics().openConnections.add();
    beast::error_code ec;
    auto peer = m_stream.socket().remote_endpoint(ec);
    if (!ec) {
        m_peerAddress = TrustedProxies::plain(peer.address());
        m_peerIsProxy = m_front.config.trustedProxies.contains(m_peerAddress);
    }
    m_peer = ec ? "-" : m_peerAddress.to_string();
    m_client = m_peer;
    // Without it an answer of a few KB waits for the peer's delayed ACK.
    m_stream.socket().set_option(asio::ip::tcp::no_delay(true), ec);
    // Answers are first written without waiting (send): a full send buffer
    // must say so rather than block the loop.
    m_stream.socket().non_blocking(true, ec);
}

HttpConnection::~HttpConnection() {
    {
        std::lock_guard lock(m_front.registryMutex);
        m_front.registry.erase(this);
    }
    m_front.open.fetch_sub(1, std::memory_order_relaxed);
    metrics().openConnections.sub();
}

void HttpConnection::start() {
    asio::post(m_stream.get_executor(), [self = shared_from_this()] {
        {
            std::lock_guard lock(self->m_front.registryMutex);
            self->m_front.registry.emplace(self.get(), self);
        }
        // A connection that arrives while stopping still gets one answer.
        self->m_stopping = self->m_front.stopping.load();
        self->awaitRequest();
    });
}

void HttpConnection::stop() {
    asio::post(m_stream.get_executor(), [self = shared_from_this()] {
        self->m_stopping = true;
        if (self->m_phase == Phase::Idle) self->m_stream.cancel();
    });
}

void HttpConnection::refuseBusy(asio::ip::tcp::socket socket) {
    auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
    stream->expires_after(std::chrono::seconds(1));
    asio::async_write(*stream, asio::buffer(kBusy.data(), kBusy.size()), [stream](beast::error_code, size_t) {
        beast::error_code ec;
        stream->socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
        stream->close();
    });
}

void HttpConnection::awaitRequest() {
    m_phase = Phase::Idle;
    if (m_stopping && m_served > 0) return closeGracefully();
    m_method = m_path = "-";
    m_headOnly = false;
    m_route = kOtherRoute;
    m_client = m_peer;
    if (m_buffer.size() > 0) {
        // The next pipelined request is already here.
        m_requestStart = Clock::now();
        return readHeader();
    }
    // The first request gets the read time-out to arrive, later ones the
    // (shorter) keep-alive time-out.
    int idle = m_served == 0 ? m_front.config.readTimeout : m_front.config.keepAliveTimeout;
    m_stream.expires_after(std::chrono::seconds(idle));
    m_stream.async_read_some(m_buffer.prepare(kReadChunk), [self = shared_from_this()](beast::error_code ec, size_t n) {
        if (ec) return self->close(); // gone, idle too long, or stopping
        self->m_buffer.commit(n);
        self->m_requestStart = Clock::now();
        self->readHeader();
    });
}

void HttpConnection::readHeader() {
    m_phase = Phase::Reading;
    m_parser.emplace();
    m_parser->body_limit(uint64_t(m_front.config.maxBody));
    m_headerBytes = 0;
    // One deadline for the whole request from its first byte: a client that
    // trickles a header line every few seconds is cut off all the same.
    m_stream.expires_at(m_requestStart + std::chrono::seconds(m_front.config.readTimeout));
    parseHeader();
}

// The parser takes whole header lines as they arrive and its own limit
// bounds only what one call sees, so many small lines would pass any limit
// in pieces. The header is therefore fed here, with the limit lowered by
// what earlier calls already took: the start line, the fields and the blank
// line together stay within kHeaderLimit.
void HttpConnection::parseHeader() {
    while (m_buffer.size() > 0) {
        m_parser->header_limit(kHeaderLimit - m_headerBytes);
        beast::error_code ec;
        size_t used = m_parser->put(m_buffer.data(), ec);
        m_buffer.consume(used);
        m_headerBytes += uint32_t(used);
        if (ec == http::error::need_more) {
            // No end of the header within the limit among what is here.
            if (m_headerBytes + m_buffer.size() >= kHeaderLimit) return onHeader(http::error::header_limit);
            break;
        }
        if (ec) return onHeader(ec);
        if (m_parser->is_header_done()) return onHeader({});
    }
    m_stream.async_read_some(m_buffer.prepare(kReadChunk), [self = shared_from_this()](beast::error_code ec, size_t n) {
        if (ec == asio::error::eof && !self->m_parser->got_some()) ec = http::error::end_of_stream;
        else if (ec == asio::error::eof) ec = http::error::partial_message;
        if (ec) return self->onHeader(ec);
        self->m_buffer.commit(n);
        self->parseHeader();
    });
}

void HttpConnection::noteTarget() {
    const auto& req = m_parser->get();
    std::string_view target = req.target();
    if (target.empty()) return; // the request line was not read
    // Assigned into the strings' own space, which the connection's earlier
    // requests already made large enough.
    m_method.assign(req.method_string());
    m_path.assign(target.substr(0, target.find('?')));
    m_headOnly = req.method() == http::verb::head;
    const std::string& base = m_front.config.basePath;
    if (m_path == "/healthz") {
        m_route = kHealthRoute;
    } else if (m_front.gallery && m_front.gallery->handles(m_path)) {
        m_route = kGalleryRoute;
    } else if (m_path.size() > base.size() && m_path.compare(0, base.size(), base) == 0) {
        m_route = metricRoute(std::string_view(m_path).substr(base.size()));
    }
}

void HttpConnection::onHeader(beast::error_code ec) {
    noteTarget();
    if (ec == http::error::header_limit) {
        metrics().refusals[size_t(LimitHit::Header)].add();
        return refuse(http::status::bad_request, ServerError::BadForm, true);
    }
    if (ec == http::error::body_limit) return refuse(http::status::payload_too_large, ServerError::BodyTooLarge, true);
    if (ec) return onReadFailed(ec);
    const auto& req = m_parser->get();
    if (m_peerIsProxy) m_client = clientBehindProxy(req);
    // The scripts read forms as they are: a compressed body would be read
    // as junk, and unpacking one is a way to turn a small request into a
    // huge one.
    if (!onlyCodings(req, http::field::content_encoding, {"identity"}) ||
        !onlyCodings(req, http::field::transfer_encoding, {"chunked"})) {
        return refuse(http::status::unsupported_media_type, ServerError::BadForm, true);
    }
    auto expect = req.find(http::field::expect);
    if (expect != req.end() && equalsIgnoringCase(expect->value(), "100-continue") && !m_parser->is_done()) {
        m_stream.expires_after(std::chrono::seconds(m_front.config.writeTimeout));
        asio::async_write(m_stream, asio::buffer(kContinue.data(), kContinue.size()),
                          [self = shared_from_this()](beast::error_code written, size_t) {
                              if (written) return self->close();
                              self->readBody();
                          });
        return;
    }
    readBody();
}

void HttpConnection::readBody() {
    if (m_parser->is_done()) return route();
    m_stream.expires_at(m_requestStart + std::chrono::seconds(m_front.config.readTimeout));
    http::async_read(m_stream, m_buffer, *m_parser,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->onBody(ec); });
}

void HttpConnection::onBody(beast::error_code ec) {
    if (ec == http::error::body_limit) return refuse(http::status::payload_too_large, ServerError::BodyTooLarge, true);
    if (ec) return onReadFailed(ec);
    route();
}

std::string HttpConnection::clientBehindProxy(const http::fields& fields) const {
    // A few header lines at most; more than that are not a proxy's.
    constexpr size_t kMaxLines = 16;
    std::string_view forwardedFor[kMaxLines], forwarded[kMaxLines];
    size_t nForwardedFor = 0, nForwarded = 0;
    for (auto [it, end] = fields.equal_range("X-Forwarded-For"); it != end && nForwardedFor < kMaxLines; ++it)
        forwardedFor[nForwardedFor++] = it->value();
    for (auto [it, end] = fields.equal_range(http::field::forwarded); it != end && nForwarded < kMaxLines; ++it)
        forwarded[nForwarded++] = it->value();
    return m_front.config.trustedProxies
        .clientAddress(m_peerAddress, std::span(forwardedFor, nForwardedFor), std::span(forwarded, nForwarded))
        .to_string();
}

void HttpConnection::onReadFailed(beast::error_code ec) {
    // A request cut short (the client left, half-closed, or was too slow)
    // is dropped unanswered and so never applied; a malformed one is told so.
    if (isDisconnect(ec)) return close();
    refuse(http::status::bad_request, ServerError::BadForm, true);
}

void HttpConnection::route() {
    auto& req = m_parser->get();
    // HEAD is answered wherever GET is, with the same head and no body.
    const bool get = req.method() == http::verb::get || req.method() == http::verb::head;
    if (get && m_path == "/healthz") {
        static const auto kOk = std::make_shared<const ReadyAnswer>(
            ReadyAnswer{200, fieldLines("text/plain", {}), Answer(std::string("ok\n"))});
        return respondReady(kOk, Dated::No);
    }
    if (get && m_front.gallery && m_front.gallery->handles(m_path)) return runWeb();
    const std::string& base = m_front.config.basePath;
    if (req.method() == http::verb::post && m_path.size() > base.size() && m_path.compare(0, base.size(), base) == 0 &&
        isScriptName(std::string_view(m_path).substr(base.size()))) {
        return runScript(m_path.substr(base.size()));
    }
    refuse(http::status::not_found, ServerError::UnknownScript, false);
}

Answer HttpConnection::serve(const std::string& script, std::string_view body, RequestNote* note) {
    try {
        return m_front.service.handle(script, body, note);
    } catch (const std::exception& e) {
        return m_front.service.failed(script, e, note);
    }
}

void HttpConnection::respondFromElsewhere(Answer answer, RequestNote note, uint64_t handOff) {
    asio::post(m_stream.get_executor(), [self = shared_from_this(), answer = std::move(answer), note = std::move(note),
                                         handOff]() mutable {
        // Already answered: refused when its deadline passed.
        if (handOff != self->m_handOff || self->m_phase != Phase::Handling) return;
        // A read on this loop would have waited on the disk: the request
        // runs again where waiting is allowed.
        if (note.needsStore) return self->runOnWorkers(std::move(self->m_script));
        self->m_answerTimer.cancel();
        self->respond(statusFor(note), std::move(answer), kJsonFields, note, false);
    });
}

HttpConnection::Clock::time_point HttpConnection::handOff() {
    ++m_handOff;
    if (m_front.service.storeBoundsWaits()) return Clock::time_point::max();
    // Past the deadline the store begins nothing more for this request, and
    // a moment later it is refused here if its answer has still not come:
    // a disk that stalls costs a request the time-out, never a hang.
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_front.config.dbTimeouts.statementMs);
    m_answerTimer.expires_at(deadline + kAnswerSlack);
    m_answerTimer.async_wait([self = shared_from_this(), handOff = m_handOff](beast::error_code ec) {
        if (ec || handOff != self->m_handOff || self->m_phase != Phase::Handling) return;
        ++self->m_handOff; // the answer, should it still come, is dropped
        RequestNote note;
        if (self->m_route == kGalleryRoute) {
            // A page or picture of the gallery: what a browser shows.
            note.error = ServerError::Unavailable;
            static const std::string kPlain = fieldLines("text/plain; charset=utf-8", {});
            return self->respond(http::status::service_unavailable, Answer(std::string("Please try again.\n")), kPlain,
                                 note, false);
        }
        std::string answer = self->m_front.service.refusedFor(self->m_uuid, ServerError::Unavailable, &note);
        self->respond(statusFor(note), std::move(answer), kJsonFields, note, false);
    });
    return deadline;
}

void HttpConnection::runScript(std::string script) {
    m_phase = Phase::Handling;
    // While the script runs nothing more is read from this connection, so
    // pipelined requests are answered strictly in order.
    m_stream.expires_never();
    if (script == protocol::kListScript && m_front.service.readsMayStall()) {
        // A store across the network may stall for as long as its time-outs:
        // here only what is kept in memory is answered, and the rest goes to
        // the workers, so that this loop's other connections (and /healthz)
        // never wait on the database.
        RequestNote note;
        note.clientAddress = m_client;
        note.memoryOnly = true;
        Answer answer = serve(script, m_parser->get().body(), &note);
        if (!note.needsStore) return respond(http::status::ok, std::move(answer), kJsonFields, note, false);
    } else if (script == protocol::kListScript) {
        RequestNote note;
        note.clientAddress = m_client;
        // The loop ends the read before it waits (HttpFront::run).
        note.mayHoldRead = true;
        Answer answer = serve(script, m_parser->get().body(), &note);
        if (!note.needsStore) return respond(http::status::ok, std::move(answer), kJsonFields, note, false);
    }
    m_script = std::move(script);
    if (m_front.service.answersLater(m_script)) {
        // An upload waits for its commit without holding a thread: the form
        // is read here, the change queued to the writer, and the answer
        // comes back to this connection's loop after the commit. With a
        // worker per upload, each one cost two more thread wake-ups and a
        // worker asleep on the commit; in a mix of uploads and listings on
        // two cores those hand-offs took more of the cores than the uploads.
        m_uuid = ShareService::formUuid(m_parser->get().body());
        RequestDeadline deadline(handOff());
        RequestNote note;
        note.clientAddress = m_client;
        // The reply may be dropped on the writer's thread while the front
        // shuts down: the connection is let go before the guard that keeps
        // its loop, and so the front, running (members go in reverse order;
        // a lambda's captures go in no set order).
        struct Keep {
            decltype(asio::make_work_guard(m_stream.get_executor())) work;
            std::shared_ptr<HttpConnection> self;
        };
        auto reply = [keep = Keep{asio::make_work_guard(m_stream.get_executor()), shared_from_this()},
                      handOff = m_handOff](Answer answer, RequestNote answered) {
            keep.self->respondFromElsewhere(std::move(answer), std::move(answered), handOff);
        };
        try {
            m_front.service.handleAsync(m_script, m_parser->get().body(), std::move(note), std::move(reply));
        } catch (const std::exception& e) {
            // Whether the change was queued is not known: no answer rather
            // than a wrong one.
            std::fprintf(stderr, "brastel-server: %s failed: %s\n", m_script.c_str(), e.what());
            close();
        }
        return;
    }
    runOnWorkers(std::move(m_script));
}

void HttpConnection::runOnWorkers(std::string script) {
    m_uuid = ShareService::formUuid(m_parser->get().body());
    const auto deadline = handOff();
    asio::post(m_front.workers, [self = shared_from_this(), script = std::move(script),
                                 body = std::move(m_parser->get().body()), deadline, handOff = m_handOff,
                                 work = asio::make_work_guard(m_stream.get_executor())]() mutable {
        // Refused already while it waited for a worker: nothing to do.
        if (Clock::now() >= deadline) return;
        RequestDeadline bounded(deadline);
        RequestNote note;
        note.clientAddress = self->m_client;
        Answer answer = self->serve(script, body, &note);
        self->respondFromElsewhere(std::move(answer), std::move(note), handOff);
    });
}

void HttpConnection::runWeb() {
    m_phase = Phase::Handling;
    m_stream.expires_never();
    const auto& req = m_parser->get();
    const std::string_view target = req.target();
    auto etag = req.find(http::field::if_none_match);
    const std::string_view ifNoneMatch = etag == req.end() ? std::string_view() : std::string_view(etag->value());
    // An answer made for the same request a moment ago is given here:
    // looking it up waits on nothing.
    if (auto kept = m_front.gallery->kept(webRequest(target, ifNoneMatch)))
        return respondReady(std::move(kept), Dated::Yes);
    m_uuid.clear();
    const auto deadline = handOff();
    asio::post(m_front.workers, [self = shared_from_this(), target = std::string(target),
                                 ifNoneMatch = std::string(ifNoneMatch), deadline, handOff = m_handOff,
                                 work = asio::make_work_guard(m_stream.get_executor())]() mutable {
        // Refused already while it waited for a worker: nothing to do.
        if (Clock::now() >= deadline) return;
        RequestDeadline bounded(deadline);
        std::shared_ptr<const ReadyAnswer> answer;
        try {
            answer = self->m_front.gallery->handle(webRequest(target, ifNoneMatch));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "brastel-server: %s failed: %s\n", self->m_path.c_str(), e.what());
            answer = std::make_shared<const ReadyAnswer>(ReadyAnswer{
                503, fieldLines("text/plain; charset=utf-8", {}), Answer(std::string("Please try again.\n"))});
        }
        asio::post(self->m_stream.get_executor(), [self, answer = std::move(answer), handOff]() mutable {
            if (handOff != self->m_handOff || self->m_phase != Phase::Handling) return;
            self->m_answerTimer.cancel();
            self->respondReady(std::move(answer), Dated::Yes);
        });
    });
}

void HttpConnection::refuse(http::status status, ServerError error, bool closeAfter) {
    RequestNote note;
    note.error = error;
    respond(status, m_front.service.refusal(error), kJsonFields, note, closeAfter);
}

void HttpConnection::respond(http::status status, Answer body, std::string_view fields, const RequestNote& note,
                             bool closeAfter) {
    m_body = std::move(body);
    send(int(status), fields, m_body, Dated::No, note, closeAfter);
}

void HttpConnection::respondReady(std::shared_ptr<const ReadyAnswer> answer, Dated dated) {
    m_ready = std::move(answer);
    send(m_ready->status, m_ready->fields, m_ready->body, dated, RequestNote{}, false);
}

void HttpConnection::send(int status, std::string_view fields, const Answer& body, Dated dated, const RequestNote& note,
                          bool closeAfter) {
    ++m_served;
    const bool headerRead = m_parser && m_parser->is_header_done();
    bool keepOpen = !closeAfter && !m_stopping && headerRead && m_parser->get().keep_alive() &&
                    m_served < m_front.config.keepAliveMax &&
                    Clock::now() - m_opened < std::chrono::seconds(m_front.config.connectionLifetime);
    const unsigned version = headerRead ? m_parser->get().version() : 11;
    // The head and the body's pieces go out in one gathered write, the
    // pieces from where they are kept (a cached picture or page is never
    // copied). A HEAD gets the same head, Content-Length included.
    const uint64_t length = body.size();
    m_head.clear();
    appendHead(&m_head, status, version, fields, keepOpen, length, dated);
    m_out.clear();
    m_out.emplace_back(m_head.data(), m_head.size());
    if (!m_headOnly) {
        for (const auto& piece : body.pieces()) m_out.emplace_back(piece->data(), piece->size());
    }

    AccessEntry entry;
    entry.peer = m_client;
    if (m_client != m_peer) entry.via = m_peer;
    entry.method = m_method;
    entry.path = m_path;
    entry.status = status;
    entry.errorSub = int32_t(note.error);
    entry.uuidPrefix = note.uuidPrefix;
    entry.accountId = note.accountId;
    entry.bytes = m_headOnly ? 0 : length;
    const auto took = Clock::now() - m_requestStart;
    entry.micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    m_front.log.write(entry);
    countAnswer(note.error, std::chrono::duration_cast<std::chrono::nanoseconds>(took).count());

    m_phase = Phase::Writing;
    // Most answers fit in the socket's send buffer: written here, in one
    // system call, they skip the trip through the loop (a timer, a queued
    // write and its completion) that an asynchronous write costs. Only what
    // the kernel does not take at once is written asynchronously, under
    // the write time-out.
    beast::error_code failed;
    size_t written = m_stream.socket().write_some(std::span<const asio::const_buffer>(m_out), failed);
    if (failed && failed != asio::error::would_block && failed != asio::error::try_again)
        return onWritten(failed, keepOpen);
    if (!failed && written == asio::buffer_size(m_out)) {
        // A request already read behind this one is taken from the loop, so
        // that a long pipelined burst does not answer itself in one ever
        // deeper call.
        if (m_buffer.size() == 0) return onWritten({}, keepOpen);
        return asio::post(m_stream.get_executor(),
                          [self = shared_from_this(), keepOpen] { self->onWritten({}, keepOpen); });
    }
    if (failed) written = 0;
    while (written > 0 && written >= m_out.front().size()) {
        written -= m_out.front().size();
        m_out.erase(m_out.begin());
    }
    if (written > 0) m_out.front() += written;
    m_stream.expires_after(std::chrono::seconds(m_front.config.writeTimeout));
    asio::async_write(m_stream, std::span<const asio::const_buffer>(m_out),
                      [self = shared_from_this(), keepOpen](beast::error_code ec, size_t) {
                          self->onWritten(ec, keepOpen);
                      });
}

void HttpConnection::countAnswer(ServerError error, int64_t nanos) const {
    Metrics& m = metrics();
    m.requestAnswered(m_route, int32_t(error), nanos);
    if (error == ServerError::BodyTooLarge) m.refusals[size_t(LimitHit::Body)].add();
    if (error != ServerError::RateLimited) return;
    static const size_t kLimited[] = {metricRoute(protocol::kInitScript), metricRoute(protocol::kUploadScript),
                                      metricRoute(protocol::kGoodScript), metricRoute(protocol::kReportScript)};
    static const LimitHit kLimits[] = {LimitHit::Registrations, LimitHit::Uploads, LimitHit::Likes, LimitHit::Reports};
    for (size_t i = 0; i < std::size(kLimited); ++i) {
        if (m_route == kLimited[i]) m.refusals[size_t(kLimits[i])].add();
    }
}

void HttpConnection::onWritten(beast::error_code ec, bool keepOpen) {
    // The pieces are let go once written: a kept answer may leave the cache.
    m_body = Answer();
    m_ready.reset();
    if (ec) return close();
    if (keepOpen) return awaitRequest();
    closeGracefully();
}

void HttpConnection::closeGracefully() {
    m_phase = Phase::Closing;
    beast::error_code ec;
    m_stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    if (ec) return close();
    m_drainSpace = std::make_unique<char[]>(kDrainChunk);
    m_stream.expires_after(kDrainTime);
    drain(0);
}

void HttpConnection::drain(size_t drained) {
    if (drained >= kDrainLimit) return close();
    m_stream.async_read_some(asio::buffer(m_drainSpace.get(), kDrainChunk),
                             [self = shared_from_this(), drained](beast::error_code ec, size_t n) {
                                 if (ec) return self->close();
                                 self->drain(drained + n);
                             });
}

void HttpConnection::close() {
    m_phase = Phase::Closing;
    m_answerTimer.cancel();
    m_stream.close();
}

} // namespace brastel::server
