// Opening a listening socket by host and port, shared by the scripts' front
// and the metrics listener.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <string>

namespace brastel::server {

// Opens, binds and listens `acceptor` on `host`:`port` (port 0: the system
// picks one). The port listened on, or -1 with a message that starts with
// `what` ("listen", "listen for metrics") and leaves the acceptor closed.
int listenOn(boost::asio::ip::tcp::acceptor& acceptor, const std::string& host, int port, const char* what,
             std::string* error);

} // namespace brastel::server
