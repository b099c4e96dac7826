// The system clipboard, text only.
#pragma once

#include <string>

namespace brastel {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    [[nodiscard]] virtual bool setText(const std::string& text) = 0;
    virtual std::string text() const = 0;
};

// Keeps the text in memory.
class FakeClipboard final : public Clipboard {
public:
    bool setText(const std::string& text) override {
        m_text = text;
        return true;
    }
    std::string text() const override { return m_text; }

private:
    std::string m_text;
};

} // namespace brastel
