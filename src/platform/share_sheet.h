// The system's share sheet: a text, a link and a picture handed to whichever
// app the user picks.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brastel {

struct ShareRequest {
    std::string text;
    std::string url;
    std::filesystem::path image; // empty: text and link only
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // False where the platform has no share sheet (a desktop build).
    virtual bool available() const = 0;
    // Opens the sheet; false when it could not be opened.
    [[nodiscard]] virtual bool share(const ShareRequest& request) = 0;
};

// Desktop builds: no sheet; a share is refused.
class NoShareSheet final : public ShareSheet {
public:
    bool available() const override { return false; }
    bool share(const ShareRequest&) override { return false; }
};

// Records what was shared.
class FakeShareSheet final : public ShareSheet {
public:
    bool available() const override { return true; }
    bool share(const ShareRequest& request) override {
        m_shared.push_back(request);
        return true;
    }
    const std::vector<ShareRequest>& shared() const { return m_shared; }

private:
    std::vector<ShareRequest> m_shared;
};

} // namespace brastel
