/*
 * Builds the text that goes before an answer's body on the wire. Fields that stay the same from
 * answer to answer are turned into lines once by fieldLines, and appendHead later puts that block
 * between the status line and the fields that depend on the connection, the clock and the body
 * size. httpDate supplies the clock text from a per-thread cache, so threads need no lock for it.
 */
#include "server/answer_head.h"

#include <boost/beast/http/status.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace brastel::server {

std::string fieldLines(std::string_view contentType, const HeaderFields& headers) {
    std::string out;
    auto line = [&out](std::string_view name, std::string_view value) {
        out.append(name);
        out.append(": ");
        out.append(value);
        out.append("\r\n");
    };
    if (!contentType.empty()) line("Content-Type", contentType);
    for (const auto& [name, value] : headers) line(name, value);
    return out;
}

void appendHead(std::string* out, int status, unsigned version, std::string_view fields, bool keepOpen,
                uint64_t contentLength, Dated dated) {
    // Both uses of digits write into this one buffer, so a result must be appended before the next
    // call overwrites it.
    char number[24];
    // An int or a uint64_t always fits in `number`.
    auto digits = [&number](auto value) {
        return std::string_view(number, size_t(std::to_chars(number, number + sizeof number, value).ptr - number));
    };
    out->append("HTTP/");
    // The version holds two decimal digits in one number: 11 gives 11 / 10 % 10 = 1 and 11 % 10 =
    // 1, so "1.1".
    out->push_back(char('0' + version / 10 % 10));
    out->push_back('.');
    out->push_back(char('0' + version % 10));
    out->push_back(' ');
    out->append(digits(status));
    out->push_back(' ');
    const auto reason = boost::beast::http::obsolete_reason(boost::beast::http::status(status));
    out->append(reason.data(), reason.size());
    out->append("\r\n");
    out->append(fields);
    if (dated == Dated::Yes) {
        out->append("Date: ");
        out->append(httpDate());
        out->append("\r\n");
    }
    if (version >= 11 && !keepOpen) out->append("Connection: close\r\n");
    if (version < 11 && keepOpen) out->append("Connection: keep-alive\r\n");
    const bool bodyless = (status >= 100 && status < 200) || status == 204 || status == 304;
    if (!bodyless) {
        out->append("Content-Length: ");
        out->append(digits(contentLength));
        out->append("\r\n");
    }
    out->append("\r\n");
}

std::string_view httpDate() {
    // The answers of one second share the text; time() reads the clock
    // without a system call.
    thread_local std::time_t t_second = -1;
    thread_local char t_text[32];
    thread_local size_t t_length = 0;
    const std::time_t now = std::time(nullptr);
    if (now != t_second) {
        // English names whatever the process's locale, as HTTP wants them.
        static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        std::tm tm{};
        gmtime_r(&now, &tm);
        const int n = std::snprintf(t_text, sizeof t_text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday % 7],
                                    tm.tm_mday, kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                                    tm.tm_sec);
        // snprintf returns the length the text needed, which can exceed the buffer; the cap of 31
        // keeps the view inside t_text. The usual text has 29 characters, and a failed call gives
        // an empty view.
        t_length = n > 0 ? std::min(size_t(n), sizeof t_text - 1) : 0;
        t_second = now;
    }
    return {t_text, t_length};
}

} // namespace brastel::server
