// bare-httplib: the floor under brastel-server's listing rate. Answers every
// POST with the bytes of one file, with the same cpp-httplib settings as the
// server (pool, TCP_NODELAY, keep-alive) and no work of its own.
//
//   bare-httplib PORT FILE [THREADS]
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bare-httplib PORT FILE [THREADS]\n");
        return 2;
    }
    int port = std::atoi(argv[1]);
    long threadCount = argc > 3 ? std::atol(argv[3]) : 128;
    std::ifstream in(argv[2], std::ios::binary);
    if (port <= 0 || port > 65535 || threadCount < 1 || !in) {
        std::fprintf(stderr, "bare-httplib: need a port 1..65535, a readable file and at least one thread\n");
        return 2;
    }
    std::string answer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t threads = size_t(threadCount);
    httplib::Server http;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_tcp_nodelay(true);
    http.set_keep_alive_timeout(2);
    http.set_keep_alive_max_count(100000);
    http.Post(R"(/.*)", [&](const httplib::Request&, httplib::Response& res) { res.set_content(answer, "application/json"); });
    // The same deeper listen backlog as brastel-server.
    int listening = -1;
    http.set_socket_options([&listening](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    std::signal(SIGPIPE, SIG_IGN);
    if (!http.bind_to_port("127.0.0.1", port)) return 1;
    ::listen(listening, SOMAXCONN);
    return http.listen_after_bind() ? 0 : 1;
}
