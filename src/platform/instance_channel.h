// Links handed from a second start of the app to the one already running on
// the same data folder: a Unix-domain socket in the user's runtime folder
// (XDG_RUNTIME_DIR, else a folder of the user's own under /tmp), readable by
// the user alone, whose peers are checked to be the same user as well.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brastel {

class InstanceChannel {
public:
    // The longest message taken; a link is far shorter.
    static constexpr size_t kMaxMessage = 4096;

    InstanceChannel() = default;
    ~InstanceChannel(); // stops listening and removes the socket
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // Where the app on `dataDir` listens; nullopt (and `error`) when there
    // is no private folder to put it in.
    static std::optional<std::filesystem::path> socketFor(const std::filesystem::path& dataDir, std::string* error = nullptr);
    // Hands `text` to the app listening at `path`; false when none does.
    static bool handOver(const std::filesystem::path& path, std::string_view text);

    // Listens at `path`, replacing a socket nobody listens on any more;
    // false (and `error`) when it cannot, or another app listens there.
    bool listen(const std::filesystem::path& path, std::string* error = nullptr);
    // The messages that arrived since the last call, in order; never waits
    // for a peer longer than a moment.
    std::vector<std::string> take();

private:
    int m_fd = -1;
    std::filesystem::path m_path;
};

} // namespace brastel
