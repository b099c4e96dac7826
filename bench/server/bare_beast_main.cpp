// bare-beast: the ceiling of brastel-server's HTTP layer. The same Beast
// reading and writing, one event loop per I/O thread, keep-alive and
// TCP_NODELAY, answering every request with the bytes of one file and doing
// no work of its own: no scripts, no worker hand-off, no access log.
//
//   bare-beast PORT FILE [IO_THREADS]
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Serves one file from memory over HTTP on several single-threaded event loops. main loads the
// file, listens on loopback and deals accepted sockets out to the loops in turn. A Session then
// alternates between read and write until an error, a timeout or a request without keep-alive
// closes it. The handler of each pending operation owns a reference to its session, which keeps it
// alive between steps. The answer is held by reference, so it must outlive every session.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, const std::string& answer) : m_stream(std::move(socket)), m_answer(answer) {
        beast::error_code ec;
        // The error code overload does not throw, so a socket that refuses the option is still
        // served.
        m_stream.socket().set_option(tcp::no_delay(true), ec);
    }

    void read() {
        m_request = {};
        // The deadline is not renewed in write(), so the 5 seconds cover waiting for the request,
        // reading it and sending the answer.
        m_stream.expires_after(std::chrono::seconds(5));
        http::async_read(m_stream, m_buffer, m_request, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->m_stream.close();
            self->write();
        });
    }

private:
    void write() {
        m_response.emplace(http::status::ok, m_request.version());
        m_response->set(http::field::content_type, "application/json");
        m_response->keep_alive(m_request.keep_alive());
        // The body only points at the shared bytes; nothing is copied per request.
        m_response->body() = http::span_body<const char>::value_type(m_answer.data(), m_answer.size());
        m_response->prepare_payload();
        http::async_write(m_stream, *m_response, [self = shared_from_this()](beast::error_code ec, size_t) {
            // Read before the reset below destroys the response.
            bool again = !ec && self->m_response->keep_alive();
            self->m_response.reset();
            if (!again) return self->m_stream.close();
            self->read();
        });
    }

    beast::tcp_stream m_stream;
    const std::string& m_answer;
    // Kept across requests, since a read may already have taken in bytes of the next one.
    beast::flat_buffer m_buffer;
    http::request<http::string_body> m_request;
    // A member because async_write needs the message to stay in place until its handler runs.
    std::optional<http::response<http::span_body<const char>>> m_response;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bare-beast PORT FILE [IO_THREADS]\n");
        return 2;
    }
    int port = std::atoi(argv[1]);
    long threadCount = argc > 3 ? std::atol(argv[3]) : long(std::thread::hardware_concurrency());
    std::ifstream in(argv[2], std::ios::binary);
    // atoi gives 0 for text that is no number, so that is refused here, as is a
    // hardware_concurrency of 0.
    if (port <= 0 || port > 65535 || threadCount < 1 || !in) {
        std::fprintf(stderr, "bare-beast: need a port 1..65535, a readable file and at least one thread\n");
        return 2;
    }
    const std::string answer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::unique_ptr<asio::io_context>> loops;
    for (long i = 0; i < threadCount; ++i) loops.push_back(std::make_unique<asio::io_context>(1));
    tcp::acceptor acceptor(*loops.front(), tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(port)));
    acceptor.listen(asio::socket_base::max_listen_connections);
    size_t next = 0;
    std::function<void()> accept = [&] {
        asio::io_context& target = *loops[next];
        // With three loops, connections go to 0, 1, 2, 0 and so on. Only the acceptor's loop runs
        // this after startup, so next needs no lock.
        next = (next + 1) % loops.size();
        acceptor.async_accept(target, [&](beast::error_code ec, tcp::socket socket) {
            if (!ec) {
                // The session runs on the loop its socket was accepted into.
                auto executor = socket.get_executor();
                auto session = std::make_shared<Session>(std::move(socket), answer);
                // Accept handlers run on the first loop; posting starts the session on its own
                // loop, so only that thread touches it.
                asio::post(executor, [session] { session->read(); });
            }
            // Accepting goes on after a failed accept too.
            accept();
        });
    };
    accept();
    std::vector<std::thread> threads;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    // Without a guard, run() would return at once on a loop that has no connection yet.
    for (auto& loop : loops) guards.push_back(asio::make_work_guard(*loop));
    for (size_t i = 1; i < loops.size(); ++i) threads.emplace_back([&loops, i] { loops[i]->run(); });
    loops.front()->run();
    for (std::thread& t : threads) t.join();
    return 0;
}
