#include "server/listen_socket.h"

namespace brastel::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

int listenOn(tcp::acceptor& acceptor, const std::string& host, int port, const char* what, std::string* error) {
    boost::system::error_code ec;
    tcp::resolver resolver(acceptor.get_executor());
    auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    int bound = -1;
    if (!ec && !found.empty()) {
        tcp::endpoint endpoint = found.begin()->endpoint();
        acceptor.open(endpoint.protocol(), ec);
        if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) acceptor.bind(endpoint, ec);
        // A deep backlog: a burst of new connections must not overflow it,
        // or each dropped SYN costs its client a one-second retransmit.
        if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (!ec) bound = acceptor.local_endpoint(ec).port();
    }
    if (ec || found.empty() || bound < 0) {
        boost::system::error_code ignored;
        acceptor.close(ignored);
        *error = std::string("cannot ") + what + " on " + host + ":" + std::to_string(port) + " (" +
                 (ec ? ec.message() : std::string("address not available")) + ")";
        return -1;
    }
    return bound;
}

} // namespace brastel::server
