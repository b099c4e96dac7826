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

// A field as read: views into the reader's copy of the body, or into its
// decoded text for the names and values that carried escapes.
struct FormFieldView {
    std::string_view name;
    std::string_view value;
    bool operator==(const FormFieldView&) const = default;
    bool operator==(const FormField& sent) const { return name == sent.name && value == sent.value; }
};
using FormView = std::vector<FormFieldView>;
// A form read back equals the form that was encoded into it.
bool operator==(const FormView& read, const Form& sent);

// The names a form is expected to carry, in the order its sender writes
// them. Reading a form against it puts each of these fields in its slot
// without a lookup while the form keeps that order.
class FormSchema {
public:
    explicit FormSchema(std::vector<std::string> names);
    FormSchema(const FormSchema&) = delete;
    FormSchema& operator=(const FormSchema&) = delete;

    size_t size() const { return m_names.size(); }
    std::string_view name(size_t slot) const { return m_names[slot]; }
    std::optional<size_t> slotOf(std::string_view name) const;

private:
    std::vector<std::string> m_names;
    std::unordered_map<std::string_view, size_t> m_slots;
};

// A decoded form with lookup by name, read in one pass over the body. Empty
// pairs ("a=1&&b=2") are skipped, a pair without "=" has the value "". A name
// that occurs twice makes the form malformed: which of the two values was
// meant cannot be known. After an error, fields() holds what was read up to a
// bad escape, or every field when a name occurred twice.
class FormReader {
public:
    FormReader() = default;
    // The fields point into the reader's own buffers: not copyable.
    FormReader(const FormReader&) = delete;
    FormReader& operator=(const FormReader&) = delete;

    // With a schema, its fields are also found by slot(); the schema must
    // outlive the reader.
    FormError parse(std::string_view body, const FormSchema* schema = nullptr);

    const std::string_view* find(std::string_view name) const;
    const FormView& fields() const { return m_fields; }

    // Frees the buffers that have grown past `bytes`, for a reader kept
    // between forms; the fields read are gone either way.
    void release(size_t bytes);

    // The schema parse() was given, or nullptr.
    const FormSchema* schema() const { return m_schema; }
    // The value of the schema's field `slot`, or nullptr when the form lacks
    // it; only after a parse() with a schema.
    const std::string_view* slot(size_t slot) const {
        return m_slots[slot] == kNone ? nullptr : &m_fields[m_slots[slot]].value;
    }
    // Indices into fields() of the fields outside the schema (every field
    // without one), in the form's order.
    const std::vector<uint32_t>& others() const { return m_others; }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    // Up to this many fields outside the schema are told apart by comparing
    // names; past it they get an index (only a form unlike the app's has that
    // many).
    static constexpr size_t kLinearOthers = 16;

    std::optional<std::string_view> decoded(std::string_view text);
    bool addOther(uint32_t field);

    std::string m_body;
    std::string m_decoded;
    FormView m_fields;
    const FormSchema* m_schema = nullptr;
    std::vector<uint32_t> m_slots;
    std::vector<uint32_t> m_others;
    std::unordered_map<std::string_view, uint32_t> m_otherIndex;
};

// Plain decimal as the protocol writes numbers: an optional leading "-" and
// digits only (no "+", no blanks, no fraction), within the type's range.
std::optional<int32_t> parseInt32(std::string_view text);
std::optional<int64_t> parseInt64(std::string_view text);

} // namespace brastel
