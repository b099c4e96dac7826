#include "wire/form.h"

#include <charconv>

namespace brastel {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

template <typename T> std::optional<T> parseDecimal(std::string_view text) {
    if (text.empty() || text.front() == '+') return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::string urlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

std::optional<std::string> urlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(char(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string encodeForm(const Form& form) {
    std::string out;
    for (const FormField& f : form) {
        if (!out.empty()) out.push_back('&');
        out += urlEncode(f.name);
        out.push_back('=');
        out += urlEncode(f.value);
    }
    return out;
}

std::string_view to_string(FormError error) {
    switch (error) {
    case FormError::None: return "no error";
    case FormError::BadEscape: return "a \"%\" escape is not followed by two hex digits";
    case FormError::DuplicateName: return "a field name occurs twice";
    }
    return "unknown form error";
}

FormError FormReader::parse(std::string_view body) {
    m_fields.clear();
    m_index.clear();
    while (!body.empty()) {
        size_t amp = body.find('&');
        std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (pair.empty()) continue;
        size_t eq = pair.find('=');
        auto name = urlDecode(pair.substr(0, eq));
        auto value = urlDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        if (!name || !value) return FormError::BadEscape;
        m_fields.push_back({std::move(*name), std::move(*value)});
    }
    // Index only once every string has its final address.
    m_index.reserve(m_fields.size());
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (!m_index.emplace(m_fields[i].name, i).second) return FormError::DuplicateName;
    }
    return FormError::None;
}

const std::string* FormReader::find(std::string_view name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : &m_fields[it->second].value;
}

std::optional<int32_t> parseInt32(std::string_view text) { return parseDecimal<int32_t>(text); }
std::optional<int64_t> parseInt64(std::string_view text) { return parseDecimal<int64_t>(text); }

} // namespace brastel
