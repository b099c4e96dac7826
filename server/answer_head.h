// The head of an answer in wire form: the status line and the header
// fields, written by the front itself rather than through a message object,
// so that an answer costs no allocation of its own. Fields that never
// change for an answer are made once (ReadyAnswer); what depends on the
// request (Date, Connection, Content-Length) is added per answer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/answer.h"

namespace brastel::server {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// "Content-Type: …\r\n" (when `contentType` is not empty), then one
// "Name: value\r\n" line for each of `headers`, in their order.
std::string fieldLines(std::string_view contentType, const HeaderFields& headers);

// Whether the head carries the Date field. The app's protocol answers are
// kept byte for byte as they always were, without one.
enum class Dated { No, Yes };

// Appends the head to `out`: the status line for `version` (11 for
// HTTP/1.1), `fields`, then Date, Connection and Content-Length as the
// answer needs them, and the blank line. Connection says "close" on HTTP/1.1
// and "keep-alive" on HTTP/1.0 only where that is not the version's default.
// Answers whose status never has a body (1xx, 204, 304) get no
// Content-Length.
void appendHead(std::string* out, int status, unsigned version, std::string_view fields, bool keepOpen,
                uint64_t contentLength, Dated dated);

// The current time as an HTTP date ("Tue, 05 Jan 2027 03:04:05 GMT"),
// formatted at most once a second on each thread. Valid until this
// thread's next call.
std::string_view httpDate();

// An answer given to many requests as it is: its status, its fields in wire
// form (fieldLines) and its body, all immutable and shared.
struct ReadyAnswer {
    int status = 200;
    std::string fields;
    Answer body;
};

} // namespace brastel::server
