// A direct writer for the server's compact JSON answers: objects of integer
// and string members, appended to one presized buffer. Keys are the
// protocol's own names and are written as they are.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace brastel::server {

class JsonWriter {
public:
    explicit JsonWriter(size_t reserve = 256) { m_out.reserve(reserve); m_out.push_back('{'); }

    void member(std::string_view key, int64_t value) {
        openKey(key);
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        m_out.append(digits, end);
    }

    void member(std::string_view key, std::string_view text) {
        openKey(key);
        m_out.push_back('"');
        for (unsigned char c : text) {
            if (c == '"' || c == '\\') {
                m_out.push_back('\\');
                m_out.push_back(char(c));
            } else if (c < 0x20) {
                static constexpr char kHex[] = "0123456789abcdef";
                m_out.append("\\u00");
                m_out.push_back(kHex[c >> 4]);
                m_out.push_back(kHex[c & 0xF]);
            } else {
                m_out.push_back(char(c));
            }
        }
        m_out.push_back('"');
    }

    // Members written by another writer (see membersText), spliced in as
    // they are.
    void members(std::string_view text) {
        if (text.empty()) return;
        if (m_out.size() > 1) m_out.push_back(',');
        m_out.append(text);
    }

    // The members written so far, without the braces.
    std::string membersText() const { return m_out.substr(1); }

    std::string finish() {
        m_out.push_back('}');
        return std::move(m_out);
    }

private:
    void openKey(std::string_view key) {
        if (m_out.size() > 1) m_out.push_back(',');
        m_out.push_back('"');
        m_out.append(key);
        m_out.append("\":");
    }

    std::string m_out;
};

} // namespace brastel::server
