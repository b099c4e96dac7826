// An answer body as a sequence of pieces: text made for this one request,
// and shared immutable text (a design's cached listing keys) that is sent as
// it is. The HTTP front writes the pieces with one gathered write, so a
// cached page is never copied per request.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brastel::server {

class Answer {
public:
    Answer() = default;
    // Most answers are one piece of their own text.
    Answer(std::string text) { append(std::move(text)); } // NOLINT: implicit on purpose

    void append(std::string text) {
        if (!text.empty()) m_pieces.push_back(std::make_shared<const std::string>(std::move(text)));
    }
    void append(std::shared_ptr<const std::string> shared) {
        if (shared && !shared->empty()) m_pieces.push_back(std::move(shared));
    }

    size_t size() const {
        size_t total = 0;
        for (const auto& piece : m_pieces) total += piece->size();
        return total;
    }
    const std::vector<std::shared_ptr<const std::string>>& pieces() const { return m_pieces; }

    // The whole body in one string, for callers that want to read it.
    std::string text() const {
        std::string out;
        out.reserve(size());
        for (const auto& piece : m_pieces) out.append(*piece);
        return out;
    }

private:
    // Every piece is held by a shared pointer, so the addresses the front
    // hands to the kernel stay put however the vector grows or moves.
    std::vector<std::shared_ptr<const std::string>> m_pieces;
};

} // namespace brastel::server
