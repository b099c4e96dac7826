// A direct writer for the server's compact JSON answers: objects of integer
// and string members, appended to one presized buffer. Keys are the
// protocol's own names and are written as they are.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/answer.h"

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
        if (m_needComma) m_out.push_back(',');
        m_out.append(text);
        m_needComma = true;
    }

    // Shared members (see membersText) spliced in without a copy: the text
    // written so far moves to `answer`, the shared text follows it there,
    // and writing goes on after it. finish() then gives the rest.
    void members(std::shared_ptr<const std::string> text, Answer& answer) {
        if (!text || text->empty()) return;
        if (m_needComma) m_out.push_back(',');
        answer.append(std::move(m_out));
        answer.append(std::move(text));
        m_out.clear();
        m_needComma = true;
    }

    // The members written so far, without the braces.
    std::string membersText() const { return m_out.substr(1); }
    // Everything written so far: the opening brace and the members.
    std::string_view text() const { return m_out; }

    std::string finish() {
        m_out.push_back('}');
        return std::move(m_out);
    }

private:
    void openKey(std::string_view key) {
        if (m_needComma) m_out.push_back(',');
        m_needComma = true;
        m_out.push_back('"');
        m_out.append(key);
        m_out.append("\":");
    }

    std::string m_out;
    bool m_needComma = false;
};

} // namespace brastel::server
