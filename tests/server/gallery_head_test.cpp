// HEAD wherever GET is answered, the head the front writes for web answers
// and bodies larger than a socket takes at once: read as raw bytes on one
// kept-alive connection, so a body sent after a HEAD, a head that differs
// from GET's, or a body cut or mixed with the next, shows.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gallery_fixture.h"

namespace brastel::testing {
namespace {

// One blocking connection to 127.0.0.1 whose reads give up after two seconds.
class RawConnection {
public:
    // `receiveBuffer` > 0: the socket's receive buffer is made that small,
    // so that the server's writes fill up and wait.
    explicit RawConnection(int port, int receiveBuffer = 0) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0) ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval timeout{2, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(m_fd); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_connected; }
    bool send(const std::string& bytes) {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    // Reads until `bytes` have arrived in all (or the read times out or the
    // connection ends); what has arrived so far.
    const std::string& readUntil(size_t bytes) {
        char chunk[16384];
        while (m_received.size() < bytes) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            m_received.append(chunk, size_t(n));
        }
        return m_received;
    }
    // The head that starts at `at` (through its blank line), or nothing.
    std::optional<std::string> headAt(size_t at) {
        for (size_t want = at + 1; want < at + 64 * 1024; want = m_received.size() + 1) {
            const size_t end = m_received.find("\r\n\r\n", at);
            if (end != std::string::npos) return m_received.substr(at, end + 4 - at);
            if (readUntil(want).size() < want) break;
        }
        return std::nullopt;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    std::string m_received;
};

// The head's lines but Date, which may have turned to the next second.
std::vector<std::string> linesButDate(const std::string& head) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < head.size();) {
        const size_t end = head.find("\r\n", at);
        const std::string line = head.substr(at, end - at);
        if (line.rfind("Date: ", 0) != 0) lines.push_back(line);
        at = end + 2;
    }
    return lines;
}

size_t contentLength(const std::string& head) {
    const size_t at = head.find("\r\nContent-Length: ");
    return at == std::string::npos ? 0 : size_t(std::stoull(head.substr(at + 18)));
}

std::string request(const char* method, const std::string& path) {
    return std::string(method) + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

TEST_F(GalleryServer, HeadAnswersEveryGetRouteWithTheSameHeadAndNoBody) {
    startServer();
    const int64_t n = share(2).at(0);
    const std::string d = "/brastel/d/" + std::to_string(n);
    struct Case {
        std::string path;
        int status;
        bool dated; // web answers carry Date; the app's answers stay as they were
    } cases[] = {
        {"/brastel/gallery", 200, true},
        {"/brastel/gallery?mode=2&page=1", 200, true},
        {"/brastel/gallery?page=7", 404, true},
        {"/brastel/gallery?mode=9", 400, true},
        {"/brastel/gallery.css", 200, true},
        {d, 200, true},
        {d + ".png?size=card", 200, true},
        {d + ".png?size=preview", 200, true},
        {d + ".png?size=huge", 400, true},
        {d + ".brastel", 200, true},
        {"/brastel/d/999999", 404, true},
        {"/healthz", 200, false},
        {"/brastel/app_init.php", 404, false},
    };
    for (const Case& c : cases) {
        // HEAD then GET of the same path, pipelined on one connection, and
        // a second HEAD after them: each HEAD's head is followed at once by
        // the next answer, so no body was sent after it, and the connection
        // stays open for what follows.
        RawConnection client(m_app->port());
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.send(request("HEAD", c.path) + request("GET", c.path)));
        const auto head = client.headAt(0);
        ASSERT_TRUE(head) << c.path;
        const auto got = client.headAt(head->size());
        ASSERT_TRUE(got) << c.path << ": no answer to the GET after the HEAD";
        EXPECT_EQ(head->substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << c.path << "\n" << *head;
        EXPECT_EQ(linesButDate(*head), linesButDate(*got)) << c.path;
        EXPECT_EQ(head->find("\r\nDate: ") != std::string::npos, c.dated) << c.path << "\n" << *head;
        EXPECT_EQ(head->find("Connection: close"), std::string::npos) << c.path;
        const size_t length = contentLength(*got);
        EXPECT_GT(length, 0u) << c.path;
        const size_t bodyEnd = head->size() + got->size() + length;
        ASSERT_EQ(client.readUntil(bodyEnd).size(), bodyEnd) << c.path;
        ASSERT_TRUE(client.send(request("HEAD", c.path)));
        const auto again = client.headAt(bodyEnd);
        ASSERT_TRUE(again) << c.path << ": no answer to a HEAD after the GET";
        EXPECT_EQ(linesButDate(*again), linesButDate(*head)) << c.path;
    }
}

TEST_F(GalleryServer, AKeptPictureAnswersItsTagWithNotModified) {
    startServer();
    const std::string path = "/brastel/d/" + std::to_string(share(1).at(0)) + ".png?size=card";
    auto first = get(path);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
    const std::string etag = first->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    // The second ask is answered from the kept answer, the third with
    // another tag from it too; HEAD goes the same way.
    for (const char* method : {"GET", "HEAD"}) {
        for (const auto& [tag, status] : {std::pair{etag, 304}, std::pair{std::string("\"other\""), 200}}) {
            RawConnection client(m_app->port());
            ASSERT_TRUE(client.send(std::string(method) + " " + path +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nIf-None-Match: " + tag + "\r\n\r\n" +
                                    request("HEAD", "/healthz")));
            const auto head = client.headAt(0);
            ASSERT_TRUE(head);
            EXPECT_EQ(head->substr(0, 12), "HTTP/1.1 " + std::to_string(status))
                << method << " " << tag << "\n" << *head;
            EXPECT_NE(head->find("\r\nETag: " + etag + "\r\n"), std::string::npos) << *head;
            // A 304 has no body and says no length; the next answer follows it.
            if (status == 304) {
                EXPECT_EQ(head->find("Content-Length"), std::string::npos) << *head;
                const auto next = client.headAt(head->size());
                ASSERT_TRUE(next) << method;
                EXPECT_EQ(next->substr(0, 12), "HTTP/1.1 200");
            }
        }
    }
}

TEST_F(GalleryServer, Http10GetsItsOwnVersionAndClosesUnlessKeptAlive) {
    startServer();
    const std::string path = "/brastel/d/" + std::to_string(share(1).at(0));
    {
        RawConnection client(m_app->port());
        ASSERT_TRUE(client.send("HEAD " + path + " HTTP/1.0\r\n\r\n"));
        const auto head = client.headAt(0);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->substr(0, 12), "HTTP/1.0 200") << *head;
        EXPECT_EQ(head->find("Connection:"), std::string::npos) << *head;
        EXPECT_EQ(client.readUntil(head->size() + 1).size(), head->size()) << "closed after the head";
    }
    {
        RawConnection client(m_app->port());
        ASSERT_TRUE(client.send("GET " + path + " HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"));
        const auto head = client.headAt(0);
        ASSERT_TRUE(head);
        EXPECT_NE(head->find("\r\nConnection: keep-alive\r\n"), std::string::npos) << *head;
        const size_t end = head->size() + contentLength(*head);
        ASSERT_EQ(client.readUntil(end).size(), end);
        ASSERT_TRUE(client.send("GET /healthz HTTP/1.0\r\n\r\n"));
        EXPECT_TRUE(client.headAt(end)) << "kept open";
    }
}

TEST_F(GalleryServer, AnswersLargerThanTheSocketTakesComeWholeAndInOrder) {
    startServer();
    const std::string d = "/brastel/d/" + std::to_string(share(1).at(0));
    // Some 4 MB in all, the most a socket's send buffer grows to here.
    std::vector<std::string> paths;
    for (int i = 0; i < 16; ++i) paths.push_back(d + (i % 4 == 3 ? ".png?size=preview" : ".png?size=page"));
    paths.push_back(d);
    std::vector<std::string> bodies;
    for (const std::string& path : paths) {
        auto res = get(path);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << path;
        bodies.push_back(res->body);
    }
    // Pipelined to a client that reads nothing for a while: the first
    // answer fills the socket and the rest waits for it.
    RawConnection client(m_app->port(), 4096);
    std::string burst;
    for (const std::string& path : paths) burst += request("GET", path);
    ASSERT_TRUE(client.send(burst));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    size_t at = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        const auto head = client.headAt(at);
        ASSERT_TRUE(head) << paths[i];
        ASSERT_EQ(contentLength(*head), bodies[i].size()) << paths[i];
        at += head->size();
        ASSERT_GE(client.readUntil(at + bodies[i].size()).size(), at + bodies[i].size()) << paths[i];
        EXPECT_TRUE(client.readUntil(0).compare(at, bodies[i].size(), bodies[i]) == 0) << paths[i];
        at += bodies[i].size();
    }
}

} // namespace
} // namespace brastel::testing
