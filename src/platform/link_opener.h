// Opening a web address in the user's browser (store page, help, links).
#pragma once

#include <string>
#include <vector>

namespace brastel {

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // False when the address could not be handed to a browser.
    [[nodiscard]] virtual bool open(const std::string& url) = 0;
};

// Records the addresses instead of opening them; once refusing, it answers
// as a desktop without a browser does (nothing recorded, false).
class FakeLinkOpener final : public LinkOpener {
public:
    bool open(const std::string& url) override {
        if (m_refuse) return false;
        m_opened.push_back(url);
        return true;
    }
    const std::vector<std::string>& opened() const { return m_opened; }
    void setRefuse(bool refuse) { m_refuse = refuse; }

private:
    std::vector<std::string> m_opened;
    bool m_refuse = false;
};

} // namespace brastel
