// The listener of GET /metrics: a socket apart from the scripts' (so that it
// can stay on loopback or a private network while the scripts face the
// internet), served on one I/O loop. Each connection gets one answer and is
// closed; rendering every family takes some microseconds.
#pragma once

#include <memory>
#include <string>

namespace boost::asio {
class io_context;
} // namespace boost::asio

namespace brastel::server {

class MetricsListener {
public:
    explicit MetricsListener(boost::asio::io_context& context);
    ~MetricsListener();
    MetricsListener(const MetricsListener&) = delete;
    MetricsListener& operator=(const MetricsListener&) = delete;

    // Binds and starts accepting; false with a message when it cannot.
    bool bind(const std::string& host, int port, std::string* error);
    int port() const { return m_port; }
    // Stops accepting; a connection being answered ends within its deadline.
    // Runs on the loop, so any thread may call it.
    void stop();

private:
    struct State;
    std::shared_ptr<State> m_state;
    int m_port = -1;
};

} // namespace brastel::server
