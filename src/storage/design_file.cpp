/*
 * Turns a list of designs into one checked JSON text and back, for single designs and for backups.
 * Writing wraps a save file's text in an envelope with its kind, version and MD5. Reading first
 * tries one pass over the layout the writer produces, then falls back to a general pass that
 * accepts other key orders and picks the exact error. Both passes compute the MD5 on a helper
 * thread while the designs are parsed, and records reach the record check only after it has
 * matched. Failures come back as an error code with an empty list of designs.
 */
#include "storage/design_file.h"

#include <simdjson.h>

#include <charconv>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/data_dir.h"
#include "platform/i18n.h"
#include "platform/md5.h"
#include "storage/record_check.h"
#include "storage/save_file_object_reader.h"
#include "storage/save_file_reader.h"
#include "storage/save_file_writer.h"

namespace brastel {
namespace {

namespace od = simdjson::ondemand;

// Shared by the writer and both readers; a changed name would make files already written
// unreadable.
constexpr std::string_view kKindKey = "brastelFile";
constexpr std::string_view kVersionKey = "version";
constexpr std::string_view kDesignsKey = "designs";
constexpr std::string_view kCheckKey = "check";

std::string_view kindName(DesignFileKind kind) { return kind == DesignFileKind::Design ? "design" : "backup"; }

// The pieces are hashed in the order kind, version, designs: for example "design", "1", then the
// text. Writer and readers share this function, so a change here makes files already written fail
// their check.
std::string checkOf(std::string_view kind, int64_t version, std::string_view designs) {
    // A 64-bit integer takes at most 20 characters with its sign. to_chars writes no terminating
    // zero, so the length comes from the returned end pointer.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, version).ptr;
    return md5Hex({kind, std::string_view(buf, size_t(end - buf)), designs});
}

DesignFileContent failure(DesignFileError error, std::string detail = {}) {
    DesignFileContent out;
    out.error = error;
    out.detail = std::move(detail);
    return out;
}

// The outer object's four values; the designs' text points into the input.
struct Envelope {
    std::string_view kind, designs, check;
    int64_t version = 0;
};

DesignFileError readEnvelope(simdjson::padded_string_view text, Envelope& out) {
    // The parser keeps its buffers between calls. The unescaped kind and check live in them, so
    // those views stay valid after the return, until the next call on the same thread.
    thread_local od::parser parser;
    od::document doc;
    od::object obj;
    if (parser.iterate(text).get(doc) || doc.get_object().get(obj)) return DesignFileError::NotDesignFile;
    // A value of the wrong type leaves its flag false, and when a key appears twice the last one
    // decides.
    bool haveKind = false, haveVersion = false, haveDesigns = false, haveCheck = false;
    for (auto entry : obj) {
        od::field field;
        std::string_view key;
        if (std::move(entry).get(field) || field.unescaped_key().get(key)) return DesignFileError::NotDesignFile;
        if (key == kKindKey) {
            haveKind = !field.value().get_string().get(out.kind);
        } else if (key == kVersionKey) {
            haveVersion = !field.value().get_int64().get(out.version);
        } else if (key == kDesignsKey) {
            od::object designs;
            haveDesigns = !field.value().get_object().get(designs) && !designs.raw_json().get(out.designs);
        } else if (key == kCheckKey) {
            haveCheck = !field.value().get_string().get(out.check);
        }
        // Keys of later versions are passed over.
    }
    // The object must have been read to its end without error.
    const char* rest = nullptr;
    // At the end of the document current_location gives an error, so success here means that
    // something follows the closing brace.
    if (!doc.current_location().get(rest)) return DesignFileError::NotDesignFile;
    if (!haveKind || !haveVersion) return DesignFileError::NotDesignFile;
    // Judged before designs and check are required, so a newer file without those keys is still
    // reported as newer. With the present version 1, a 2 ends here and a 0 on the next line.
    if (out.version > kDesignFileVersion) return DesignFileError::NewerVersion;
    if (out.version < 1 || !haveDesigns || !haveCheck) return DesignFileError::NotDesignFile;
    return DesignFileError::None;
}

// async throws system_error when no thread can be started; the deferred form then runs the hash
// inside get(), on the caller's thread. A future of the async form waits in its destructor, so an
// early return cannot leave the helper reading text that is gone.
template <class Hash>
std::future<std::string> onHelper(Hash hash) {
    try {
        return std::async(std::launch::async, hash);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, hash);
    }
}

// The designs' text when it is the last value of the file: from the opening
// brace `start` to the brace before the file's closing one.
std::optional<std::string_view> lastValueText(std::string_view whole, const char* start) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // For {"designs":{"a":1}} the size is 19. Dropping the outer brace leaves 18, the character
    // before that closes the inner object, and with the start at 11 the result is the 7 characters
    // {"a":1}.
    size_t end = whole.size();
    while (end > 0 && isSpace(whole[end - 1])) --end;
    if (end == 0 || whole[end - 1] != '}') return std::nullopt;
    --end;
    while (end > 0 && isSpace(whole[end - 1])) --end;
    const size_t from = size_t(start - whole.data());
    // Both positions are unsigned, so a start at or past the end must be refused before the
    // subtraction below.
    if (end == 0 || whole[end - 1] != '}' || from >= end) return std::nullopt;
    return whole.substr(from, end - from);
}

// Files as the writer lays them out ("designs" last, its keys in order) are
// read in one pass, the check hashed alongside. Nullopt for any other layout,
// which readEnvelope then reads the general way.
std::optional<DesignFileContent> readInOnePass(simdjson::padded_string_view text, std::string_view whole,
                                               DesignFileKind expected) {
    thread_local od::parser parser;
    od::document doc;
    od::object obj;
    if (parser.iterate(text).get(doc) || doc.get_object().get(obj)) return std::nullopt;
    std::string_view kind, check;
    int64_t version = 0;
    std::optional<SaveFileContent> content;
    std::future<std::string> expectedCheck;
    for (auto entry : obj) {
        od::field field;
        std::string_view key;
        // A key after the designs ends this pass: lastValueText took everything up to the file's
        // closing brace, which is right only if the designs come last.
        if (content || std::move(entry).get(field) || field.unescaped_key().get(key)) return std::nullopt;
        if (key == kKindKey) {
            if (field.value().get_string().get(kind)) return std::nullopt;
        } else if (key == kVersionKey) {
            if (field.value().get_int64().get(version)) return std::nullopt;
        } else if (key == kCheckKey) {
            if (field.value().get_string().get(check)) return std::nullopt;
        } else if (key == kDesignsKey) {
            // The hash needs kind and version before it can start. A wrong kind or version is left
            // to the general pass, which picks the error to report.
            if (kind != kindName(expected) || version != kDesignFileVersion || check.empty()) return std::nullopt;
            od::value value = field.value();
            // Looks at the value without consuming it, so that get_object below can still read it.
            // For an object the token begins at the opening brace.
            const std::string_view token = value.raw_json_token();
            const std::optional<std::string_view> designs = lastValueText(whole, token.data());
            od::object inner;
            if (!designs || value.get_object().get(inner)) return std::nullopt;
            // Started before the parse so that the two overlap. The lambda holds only views, into
            // the input and the parser's buffers, and both outlast the future.
            expectedCheck = onHelper([kind, version, designs] { return checkOf(kind, version, *designs); });
            content = readSaveFileObjectInOrder(inner);
            if (!content) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    const char* rest = nullptr;
    if (!content || !doc.current_location().get(rest)) return std::nullopt;
    // The layout was read to its end, so a mismatch is the final answer and the general pass is
    // not tried.
    if (expectedCheck.get() != check) return failure(DesignFileError::CheckMismatch);
    DesignFileContent out;
    out.designs = std::move(content->records);
    return out;
}

} // namespace

std::string_view to_string(DesignFileError error) {
    // There is no default label, so a compiler can warn when a new error has no message. N_ only
    // marks a text for translation; the caller gets it untranslated.
    switch (error) {
    case DesignFileError::None: return "no error";
    case DesignFileError::CannotRead: return N_("This file cannot be read. Nothing was changed.");
    case DesignFileError::TooLarge: return N_("This file is far too large to be a design file. Nothing was changed.");
    case DesignFileError::NotDesignFile: return N_("This is not a Brastel design file. Nothing was changed.");
    case DesignFileError::WrongKind:
        return N_("This is a backup, not a single design (or the other way round): use the other command. "
                  "Nothing was changed.");
    case DesignFileError::NewerVersion:
        return N_("This file was made by a newer version of Brastel; update the app to open it. Nothing was changed.");
    case DesignFileError::CheckMismatch: return N_("This file is damaged (its check does not match). Nothing was changed.");
    case DesignFileError::BadContent: return N_("The designs in this file cannot be read. Nothing was changed.");
    case DesignFileError::NotOneDesign: return N_("A design file must hold exactly one design. Nothing was changed.");
    case DesignFileError::CannotWrite: return N_("The file cannot be written. Your designs are unchanged.");
    }
    return "unknown error";
}

// The key order matters: readInOnePass needs kind, version and check before the designs, and the
// designs last.
std::string writeDesignFileText(DesignFileKind kind, std::span<const saveItemInfo> designs, int32_t unixtime) {
    const std::string inner = writeSaveFileText(designs, unixtime);
    const std::string_view name = kindName(kind);
    std::string text;
    // The envelope takes 90 bytes with a six-letter kind, a one-digit version and a 32-digit
    // check, so 128 spare bytes avoid a second allocation.
    text.reserve(inner.size() + 128);
    text += "{\"";
    text += kKindKey;
    text += "\":\"";
    text += name;
    text += "\",\"";
    text += kVersionKey;
    text += "\":";
    text += std::to_string(kDesignFileVersion);
    text += ",\"";
    text += kCheckKey;
    text += "\":\"";
    text += checkOf(name, kDesignFileVersion, inner);
    text += "\",\"";
    text += kDesignsKey;
    text += "\":";
    // Appended byte for byte as hashed above; formatting it anew would break the check.
    text += inner;
    text += "}";
    return text;
}

namespace {

// The file's designs as stored, before the record check.
DesignFileContent parseDesignFileText(std::string_view text, DesignFileKind expected, size_t readableAfter) {
    text = withoutByteOrderMark(text);
    if (text.size() > kMaxDesignFileBytes) return failure(DesignFileError::TooLarge);
    simdjson::padded_string copy;
    simdjson::padded_string_view padded(text, text.size() + readableAfter);
    // simdjson may read up to SIMDJSON_PADDING bytes past the text, so with fewer readable ones it
    // gets a padded copy. The copy is declared outside this block because the views below point
    // into it.
    if (readableAfter < simdjson::SIMDJSON_PADDING) {
        copy = simdjson::padded_string(text);
        padded = copy;
        readableAfter = simdjson::SIMDJSON_PADDING;
    }
    // Taken from the buffer that is parsed, not from the argument, because lastValueText subtracts
    // a pointer of one from a pointer of the other.
    const std::string_view whole(padded.data(), text.size());
    std::optional<DesignFileContent> fast = readInOnePass(padded, whole, expected);
    // Only a design file has a fixed count; a backup may hold any number of designs, even none.
    if (fast && fast->ok() && expected == DesignFileKind::Design && fast->designs.size() != 1) {
        return failure(DesignFileError::NotOneDesign, std::to_string(fast->designs.size()));
    }
    if (fast) return std::move(*fast);

    Envelope env;
    if (DesignFileError e = readEnvelope(padded, env); e != DesignFileError::None) return failure(e);
    if (env.kind != kindName(expected)) {
        // The other known kind gets the message about the other command; an unknown one counts as
        // a foreign file.
        const bool ours = env.kind == kindName(DesignFileKind::Design) || env.kind == kindName(DesignFileKind::Backup);
        return failure(ours ? DesignFileError::WrongKind : DesignFileError::NotDesignFile, std::string(env.kind));
    }

    // The check is hashed on a helper thread while the designs are parsed
    // (each takes a few milliseconds for a full backup).
    auto hash = [kind = env.kind, version = env.version, designs = env.designs] {
        return checkOf(kind, version, designs);
    };
    std::future<std::string> expectedCheck = onHelper(hash);
    // The designs' text lies inside the input, so the input's read-ahead
    // after it can be read too.
    const size_t after = size_t(whole.data() + whole.size() - (env.designs.data() + env.designs.size())) + readableAfter;
    // If the designs end one byte before the text does and 64 bytes are readable behind the text,
    // the parser is told 65.
    SaveFileContent content = parseSaveFileText(env.designs, after);
    // Looked at before the parse result, so a damaged file is reported as damaged and not as bad
    // content.
    if (expectedCheck.get() != env.check) return failure(DesignFileError::CheckMismatch);
    if (!content.ok()) return failure(DesignFileError::BadContent, content.describe());
    if (expected == DesignFileKind::Design && content.records.size() != 1) {
        return failure(DesignFileError::NotOneDesign, std::to_string(content.records.size()));
    }
    DesignFileContent out;
    out.designs = std::move(content.records);
    return out;
}

} // namespace

DesignFileContent readDesignFileText(std::string_view text, DesignFileKind expected, size_t readableAfter) {
    DesignFileContent out = parseDesignFileText(text, expected, readableAfter);
    checkRecords(out.designs, expected == DesignFileKind::Design ? "a design file" : "a backup");
    return out;
}

DesignFileError writeDesignFile(const std::filesystem::path& path, DesignFileKind kind,
                                std::span<const saveItemInfo> designs, int32_t unixtime) {
    return writeFileAtomic(path, writeDesignFileText(kind, designs, unixtime)) ? DesignFileError::None
                                                                                : DesignFileError::CannotWrite;
}

DesignFileContent readDesignFile(const std::filesystem::path& path, DesignFileKind expected) {
    const BoundedText read = readFileBounded(path, kMaxDesignFileBytes, kSaveFileReadAhead);
    if (read.error == ReadError::TooLarge) return failure(DesignFileError::TooLarge);
    if (!read.ok()) return failure(DesignFileError::CannotRead);
    // The string's unused capacity serves as the read-ahead. Should it be less than the parser's
    // padding, the text is copied.
    return readDesignFileText(read.text, expected, read.text.capacity() - read.text.size());
}

} // namespace brastel
