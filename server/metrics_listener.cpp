#include "server/metrics_listener.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include "server/listen_socket.h"
#include "server/metrics.h"

namespace brastel::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// A scrape is a short GET; anything slower or larger is not one.
constexpr auto kDeadline = std::chrono::seconds(5);
constexpr uint32_t kHeaderLimit = 8 * 1024;
constexpr uint64_t kBodyLimit = 1024;

class MetricsSession : public std::enable_shared_from_this<MetricsSession> {
public:
    explicit MetricsSession(tcp::socket socket) : m_stream(std::move(socket)) {}

    void start() {
        m_parser.header_limit(kHeaderLimit);
        m_parser.body_limit(kBodyLimit);
        m_stream.expires_after(kDeadline);
        http::async_read(m_stream, m_buffer, m_parser, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->close();
            self->answer();
        });
    }

private:
    void answer() {
        const auto& req = m_parser.get();
        std::string_view target = req.target();
        target = target.substr(0, target.find('?'));
        const bool found = target == "/metrics";
        const bool allowed = req.method() == http::verb::get || req.method() == http::verb::head;
        m_response.version(req.version());
        m_response.keep_alive(false);
        if (found && allowed) {
            m_response.result(http::status::ok);
            // The version of the text format, as scrapers expect it named.
            m_response.set(http::field::content_type, "text/plain; version=0.0.4; charset=utf-8");
            if (req.method() == http::verb::get) m_response.body() = metrics().render();
        } else {
            m_response.result(found ? http::status::method_not_allowed : http::status::not_found);
            m_response.set(http::field::content_type, "text/plain");
            m_response.body() = found ? "GET /metrics only\n" : "not found: this listener serves GET /metrics\n";
        }
        m_response.prepare_payload();
        http::async_write(m_stream, m_response, [self = shared_from_this()](beast::error_code, size_t) { self->close(); });
    }

    void close() {
        beast::error_code ec;
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        m_stream.close();
    }

    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    http::request_parser<http::string_body> m_parser;
    http::response<http::string_body> m_response;
};

} // namespace

struct MetricsListener::State : std::enable_shared_from_this<MetricsListener::State> {
    explicit State(asio::io_context& context) : acceptor(context) {}
    void accept() {
        acceptor.async_accept([self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !self->acceptor.is_open()) return;
            if (!ec) std::make_shared<MetricsSession>(std::move(socket))->start();
            self->accept();
        });
    }
    tcp::acceptor acceptor;
};

MetricsListener::MetricsListener(asio::io_context& context) : m_state(std::make_shared<State>(context)) {}

MetricsListener::~MetricsListener() = default;

bool MetricsListener::bind(const std::string& host, int port, std::string* error) {
    m_port = listenOn(m_state->acceptor, host, port, "listen for metrics", error);
    if (m_port < 0) return false;
    m_state->accept();
    return true;
}

void MetricsListener::stop() {
    asio::post(m_state->acceptor.get_executor(), [state = m_state] {
        boost::system::error_code ignored;
        state->acceptor.close(ignored);
    });
}

} // namespace brastel::server
