/*
 * Writes forms as encoded text and reads them back as views instead of copied strings.
 * FormReader::parse copies the body, cuts it into pairs with nextSpecial, decodes just the halves
 * that carry an escape into a second buffer, and files each field by index under a schema slot or
 * among the others. find() answers from those indices, so it has nothing to give before a parse().
 * Names and values read stay valid until the reader's next parse() or release(), or its end.
 */
#include "wire/form.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "platform/hex.h"

namespace brastel {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

template <typename T> std::optional<T> parseDecimal(std::string_view text) {
    // from_chars takes a leading "-" and no blanks. "12a" stops at the "a", so `end` falls short
    // and nothing is returned; 2147483648 read as int32_t sets `ec`. Leading zeros pass: "007"
    // gives 7.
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
    // The bytes must be unsigned: 0xC3 then gives the digits C and 3, where a negative char would
    // index before kHex.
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

namespace {

// Appends the decoded text to `out`; false at a malformed escape.
bool decodeInto(std::string_view text, std::string& out) {
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the text: "%4" has size 2, and 0 + 2 >= 2 refuses it
            // before text[i + 2] is read.
            if (i + 2 >= text.size()) return false;
            int hi = hexDigitValue(text[i + 1]), lo = hexDigitValue(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(char(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return true;
}

// The first of "&", "=", "%" and "+" at or after p, or end. Eight bytes at
// a time where the machine allows: a plain byte loop was half of reading an
// upload's 20 KB form (bench_upload, BM_ReadUploadForm).
const char* nextSpecial(const char* p, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
        auto has = [](uint64_t word, unsigned char c) {
            // A byte equal to `c` becomes zero here, and the next line sets the high bit of a zero
            // byte.
            uint64_t x = word ^ (kOnes * c);
            return (x - kOnes) & ~x & kHighs;
        };
        for (; end - p >= 8; p += 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            // The lowest flagged byte is always a true match; bytes above it
            // may be flagged falsely, so only it is used.
            uint64_t found = has(word, '&') | has(word, '=') | has(word, '%') | has(word, '+');
            // Little-endian puts the first character in the lowest byte. A match in byte 2 sets
            // bit 23, and 23 / 8 = 2 is its offset from p.
            if (found) return p + std::countr_zero(found) / 8;
        }
    }
    // Handles the last seven bytes or fewer, and the whole text on a big-endian machine.
    for (; p < end; ++p) {
        char c = *p;
        if (c == '&' || c == '=' || c == '%' || c == '+') return p;
    }
    return end;
}

} // namespace

std::optional<std::string> urlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    if (!decodeInto(text, out)) return std::nullopt;
    return out;
}

std::string encodeForm(const Form& form) {
    std::string out;
    for (const FormField& f : form) {
        // One field leaves at least "=" in `out`, so the separator is right even after an empty
        // name.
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

bool operator==(const FormView& read, const Form& sent) {
    // The form with both ends given also compares the lengths, so a form that is merely a prefix
    // of the other is not equal.
    return std::equal(read.begin(), read.end(), sent.begin(), sent.end());
}

// The map's keys are views into the strings of m_names, so that vector must not change afterwards.
// A name listed twice keeps its first slot.
FormSchema::FormSchema(std::vector<std::string> names) : m_names(std::move(names)) {
    m_slots.reserve(m_names.size());
    for (size_t i = 0; i < m_names.size(); ++i) m_slots.emplace(m_names[i], i);
}

std::optional<size_t> FormSchema::slotOf(std::string_view name) const {
    auto it = m_slots.find(name);
    if (it == m_slots.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string_view> FormReader::decoded(std::string_view text) {
    // Decoded text is never longer than the body, so after this one
    // reservation appending never moves what earlier views point at.
    if (m_decoded.empty()) m_decoded.reserve(m_body.size());
    size_t start = m_decoded.size();
    if (!decodeInto(text, m_decoded)) return std::nullopt;
    return std::string_view(m_decoded).substr(start);
}

// Returns false when the name is already among the others; the repeat stays out of m_others, so
// find() gives the first value. The 17th distinct name builds the index from the 16 before it, and
// from then on each new name enters both.
bool FormReader::addOther(uint32_t field) {
    std::string_view name = m_fields[field].name;
    if (m_others.size() < kLinearOthers) {
        for (uint32_t k : m_others) {
            if (m_fields[k].name == name) return false;
        }
    } else {
        if (m_otherIndex.empty()) {
            for (uint32_t k : m_others) m_otherIndex.emplace(m_fields[k].name, k);
        }
        if (!m_otherIndex.emplace(name, field).second) return false;
    }
    m_others.push_back(field);
    return true;
}

FormError FormReader::parse(std::string_view body, const FormSchema* schema) {
    m_body.assign(body);
    m_decoded.clear();
    m_fields.clear();
    m_others.clear();
    m_otherIndex.clear();
    m_schema = schema;
    // Slots hold indices rather than pointers, because m_fields may still move as it grows.
    m_slots.assign(schema ? schema->size() : 0, kNone);
    if (schema) m_fields.reserve(schema->size() + kLinearOthers);

    const char* p = m_body.data();
    const char* const end = p + m_body.size();
    size_t expected = 0; // the schema slot the sender's order puts next
    bool duplicate = false;
    while (p < end) {
        // One walk over the pair finds its "=" and whether either half needs
        // decoding; most of the app's names and values do not.
        const char* start = p;
        const char* eq = nullptr;
        bool nameEscaped = false, valueEscaped = false;
        for (;;) {
            p = nextSpecial(p, end);
            if (p == end || *p == '&') break;
            if (*p != '=') {
                (eq ? valueEscaped : nameEscaped) = true;
            } else if (!eq) {
                // Just the first "=" splits the pair: "a=b=c" has the name "a" and the value
                // "b=c".
                eq = p;
            }
            ++p;
        }
        const char* pairEnd = p;
        if (p < end) ++p;
        // p is already past the "&", so skipping an empty pair still moves on.
        if (pairEnd == start) continue;
        std::string_view nameText(start, size_t((eq ? eq : pairEnd) - start));
        std::string_view valueText = eq ? std::string_view(eq + 1, size_t(pairEnd - eq - 1)) : std::string_view();
        auto name = nameEscaped ? decoded(nameText) : nameText;
        auto value = valueEscaped ? decoded(valueText) : valueText;
        // Leaves before the pair is stored, so fields() ends with the last good one.
        if (!name || !value) return FormError::BadEscape;

        auto field = uint32_t(m_fields.size());
        m_fields.push_back({*name, *value});
        std::optional<size_t> slot;
        if (schema) {
            // In the schema's order one comparison finds the slot. After a gap slotOf finds it and
            // `expected` resumes behind it; once the last slot is filled `expected` equals size(),
            // hence the bound check.
            slot = expected < schema->size() && schema->name(expected) == *name ? expected : schema->slotOf(*name);
        }
        if (slot) {
            if (m_slots[*slot] == kNone) {
                m_slots[*slot] = field;
            } else {
                duplicate = true;
            }
            expected = *slot + 1;
        } else if (!addOther(field)) {
            duplicate = true;
        }
    }
    // A repeated name does not stop the reading, so that a bad escape after
    // it is still the error reported and fields() holds the whole form.
    return duplicate ? FormError::DuplicateName : FormError::None;
}

void FormReader::release(size_t bytes) {
    // The views and the index go first, since they point into the buffers freed below.
    m_fields.clear();
    m_others.clear();
    m_otherIndex.clear();
    m_schema = nullptr;
    m_slots.clear();
    auto release = [bytes](auto& buffer, size_t each) {
        // clear() keeps a vector's capacity; swapping with an empty temporary gives the memory
        // back.
        if (buffer.capacity() * each > bytes) std::remove_reference_t<decltype(buffer)>().swap(buffer);
    };
    release(m_body, 1);
    release(m_decoded, 1);
    release(m_fields, sizeof(FormFieldView));
    release(m_slots, sizeof(uint32_t));
    release(m_others, sizeof(uint32_t));
}

const std::string_view* FormReader::find(std::string_view name) const {
    if (m_schema) {
        // A name the schema knows is never filed among the others, so an empty slot is the final
        // answer.
        if (auto s = m_schema->slotOf(name)) return slot(*s);
    }
    if (!m_otherIndex.empty()) {
        auto it = m_otherIndex.find(name);
        return it == m_otherIndex.end() ? nullptr : &m_fields[it->second].value;
    }
    for (uint32_t k : m_others) {
        if (m_fields[k].name == name) return &m_fields[k].value;
    }
    return nullptr;
}

std::optional<int32_t> parseInt32(std::string_view text) { return parseDecimal<int32_t>(text); }
std::optional<int64_t> parseInt64(std::string_view text) { return parseDecimal<int64_t>(text); }

} // namespace brastel
