// URL-encoded forms (application/x-www-form-urlencoded): every request body
// of the sharing protocol. Values are text; numbers are plain decimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brastel {

struct FormField {
    std::string name;
    std::string value;
    bool operator==(const FormField&) const = default;
};

// An ordered form: the app sends its fields in a fixed order.
using Form = std::vector<FormField>;

// Percent-encodes everything but ASCII letters, digits and "-._~"; a space
// becomes "%20".
std::string urlEncode(std::string_view text);
// Decodes "+" as a space and "%XY" as a byte. A "%" not followed by two hex
// digits makes the text malformed.
std::optional<std::string> urlDecode(std::string_view text);

std::string encodeForm(const Form& form);

enum class FormError { None, BadEscape, DuplicateName };
std::string_view to_string(FormError error);

// A decoded form with lookup by name. Empty pairs ("a=1&&b=2") are skipped, a
// pair without "=" has the value "". A name that occurs twice makes the form
// malformed: which of the two values was meant cannot be known.
class FormReader {
public:
    FormReader() = default;
    // The index points into the fields, so a copy would point into the
    // original: not copyable.
    FormReader(const FormReader&) = delete;
    FormReader& operator=(const FormReader&) = delete;

    FormError parse(std::string_view body);

    const std::string* find(std::string_view name) const;
    const Form& fields() const { return m_fields; }

private:
    Form m_fields;
    std::unordered_map<std::string_view, size_t> m_index;
};

// Plain decimal as the protocol writes numbers: an optional leading "-" and
// digits only (no "+", no blanks, no fraction), within the type's range.
std::optional<int32_t> parseInt32(std::string_view text);
std::optional<int64_t> parseInt64(std::string_view text);

} // namespace brastel
