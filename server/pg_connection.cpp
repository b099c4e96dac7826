/*
 * Runs SQL over one libpq connection with a bound on each wait, and decodes the values that come
 * back. run() and exec() send without blocking for the answer and collect it in awaitResult(),
 * which marks the connection as given up when sending fails or no answer comes. From then on both
 * return an empty PgResult at once, until healthy() reconnects and sets the session up again. The
 * decoders expect text-format values, which is what run() asks for.
 */
#include "server/pg_connection.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace brastel::server {

// An empty result, as from a given-up connection, counts as a failure just like an error status.
bool PgResult::ok() const {
    if (!m_result) return false;
    ExecStatusType status = PQresultStatus(m_result.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// SQL NULL reads as 0 here, because libpq gives it as an empty string; isNull() tells the two
// apart. The result must hold this row and column.
int64_t PgResult::integer(int row, int column) const {
    return std::strtoll(PQgetvalue(m_result.get(), row, column), nullptr, 10);
}

// The view points into the result's own memory, so it must not outlive this PgResult.
std::string_view PgResult::text(int row, int column) const {
    return {PQgetvalue(m_result.get(), row, column), size_t(PQgetlength(m_result.get(), row, column))};
}

// Text that is not in hex form yields an empty vector, the same as an empty value; a caller that
// must tell them apart uses appendBytes().
std::vector<unsigned char> PgResult::bytes(int row, int column) const {
    std::vector<unsigned char> out;
    appendBytes(row, column, &out);
    return out;
}

bool PgResult::appendBytes(int row, int column, std::vector<unsigned char>* out) const {
    std::string_view hex = text(row, column);
    if (hex.size() < 2 || hex[0] != '\\' || hex[1] != 'x') return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Remembers where the caller's own bytes end, so that a bad digit further on can undo just
    // what was added here.
    const size_t start = out->size();
    out->reserve(start + (hex.size() - 2) / 2);
    for (size_t i = 2; i + 1 < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            out->resize(start);
            return false;
        }
        // For "\x0aff" the pairs give 0 * 16 + 10 = 10 and 15 * 16 + 15 = 255.
        out->push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

// "\x0aff" has 6 characters, so (6 - 2) / 2 = 2 bytes. Only the prefix and the even length are
// checked, not the digits.
std::optional<size_t> PgResult::byteLength(int row, int column) const {
    std::string_view hex = text(row, column);
    if (hex.size() < 2 || hex[0] != '\\' || hex[1] != 'x' || hex.size() % 2 != 0) return std::nullopt;
    return (hex.size() - 2) / 2;
}

std::string PgResult::sqlState() const {
    if (!m_result) return "";
    const char* state = PQresultErrorField(m_result.get(), PG_DIAG_SQLSTATE);
    return state ? state : "";
}

// Commands that report no row count give an empty string in libpq, which reads as 0.
int64_t PgResult::affected() const {
    return m_result ? std::strtoll(PQcmdTuples(m_result.get()), nullptr, 10) : 0;
}

std::unique_ptr<PgConnection> PgConnection::connect(const std::string& conninfo, std::string* error,
                                                   const PgTimeouts& timeouts) {
    // The time-out comes before the URI, so that one the URI sets wins.
    const std::string connectTimeout = std::to_string(timeouts.connectSeconds);
    const char* keys[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {connectTimeout.c_str(), conninfo.c_str(), nullptr};
    // The final 1 makes libpq expand dbname as a whole connection string or URI, and not take it
    // as a plain database name.
    PGconn* conn = PQconnectdbParams(keys, values, 1);
    auto fail = [&](std::string message) -> std::unique_ptr<PgConnection> {
        *error = std::move(message);
        while (!error->empty() && (error->back() == '\n' || error->back() == ' ')) error->pop_back();
        return nullptr;
    };
    if (PQstatus(conn) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the buffer the message lives in.
        std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        return fail(std::move(message));
    }
    // Notices (such as "relation exists, skipping") are not ours to print.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    // From here the object owns conn, so a failed configure() closes it through the destructor.
    std::unique_ptr<PgConnection> made(new PgConnection(conn, timeouts));
    std::string why;
    if (!made->configure(&why)) return fail(why);
    return made;
}

PgConnection::~PgConnection() { PQfinish(m_conn); }

// Both settings belong to the server session, so a new connection and a reset one each need them
// again.
bool PgConnection::configure(std::string* error) {
    const std::string set = "SET statement_timeout = " + std::to_string(m_timeouts.statementMs);
    // Every statement is planned once, when prepared, not again on each
    // run: a listing's one statement took four times as long to plan for
    // its values as to run, and each statement here seeks by key, where the
    // values change no plan.
    return command(set.c_str(), error) && command("SET plan_cache_mode = force_generic_plan", error);
}

// With a statement time-out of 5000 ms the deadline is 5500 ms away, and it covers the whole
// answer, not each wait. Giving up leaves the answer possibly still on its way, so the connection
// cannot carry another statement until healthy() resets it.
PGresult* PgConnection::awaitResult(bool sent) {
    // Without a statement time-out (0, as PostgreSQL has it) no deadline either.
    const auto deadline = m_timeouts.statementMs == 0 ? std::chrono::steady_clock::time_point::max()
                                                      : std::chrono::steady_clock::now() +
                                                            std::chrono::milliseconds(m_timeouts.statementMs + kAnswerSlackMs);
    auto giveUp = [&](const char* why) -> PGresult* {
        m_givenUp = true;
        m_givenUpWhy = why;
        return nullptr;
    };
    if (!sent) return giveUp("cannot send to the database");
    PGresult* last = nullptr;
    for (;;) {
        while (PQisBusy(m_conn)) {
            const auto now = std::chrono::steady_clock::now();
            // -1 makes poll wait without limit, which is why the test below looks at the deadline
            // as well as at the time left.
            const auto left = deadline == std::chrono::steady_clock::time_point::max()
                                  ? std::chrono::milliseconds(-1)
                                  : std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
            if (deadline != std::chrono::steady_clock::time_point::max() && left.count() <= 0) {
                PQclear(last);
                return giveUp("no answer from the database within the statement time-out");
            }
            pollfd fd{PQsocket(m_conn), POLLIN, 0};
            // A poll that times out returns 0 and falls through; the next turn of the loop then
            // finds the deadline passed.
            int ready = ::poll(&fd, 1, int(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0 || (ready > 0 && !PQconsumeInput(m_conn))) {
                PQclear(last);
                return giveUp("the connection to the database failed");
            }
        }
        // libpq accepts the next statement only after this has returned null, so results are read
        // to the end. The last one is kept: when a script of several commands fails, the server
        // stops there and the error comes last.
        PGresult* next = PQgetResult(m_conn);
        if (!next) return last;
        PQclear(last);
        last = next;
    }
}

PgResult PgConnection::run(const char* name, const char* sql, std::initializer_list<PgParam> params) {
    return run(name, sql, std::vector<PgParam>(params));
}

// The name alone decides whether to prepare, so each name must always go with the same SQL text.
// It is recorded only after success, so a failed preparation is tried again on the next call.
PgResult PgConnection::run(const char* name, const char* sql, const std::vector<PgParam>& params) {
    if (m_givenUp) return PgResult();
    if (!m_prepared.contains(name)) {
        PgResult prepared(awaitResult(PQsendPrepare(m_conn, name, sql, int(params.size()), nullptr) == 1));
        if (!prepared.ok()) return prepared;
        m_prepared.insert(name);
    }
    // These arrays only point into params. A null pointer is sent as SQL NULL; the length matters
    // for binary values, which may contain zero bytes, while libpq reads text up to its
    // terminator.
    std::vector<const char*> values(params.size());
    std::vector<int> lengths(params.size()), formats(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        values[i] = params[i].null ? nullptr : params[i].value.data();
        lengths[i] = int(params[i].value.size());
        formats[i] = params[i].binary ? 1 : 0;
    }
    // The closing 0 asks for results in text format, which integer() and the hex decoding depend
    // on.
    return PgResult(awaitResult(PQsendQueryPrepared(m_conn, name, int(params.size()), values.data(), lengths.data(),
                                                    formats.data(), 0) == 1));
}

// Sent as a simple query, so one string may hold several commands, which a prepared statement may
// not.
PgResult PgConnection::exec(const char* sql) {
    return PgResult(m_givenUp ? nullptr : awaitResult(PQsendQuery(m_conn, sql) == 1));
}

bool PgConnection::command(const char* sql, std::string* error) {
    if (exec(sql).ok()) return true;
    if (error) *error = lastError();
    return false;
}

bool PgConnection::healthy() {
    if (usable()) return true;
    // The new session knows none of the old prepared statements, so the names must be forgotten.
    // The given-up mark has to go before configure(), whose commands exec() would otherwise
    // refuse.
    m_prepared.clear();
    m_givenUp = false;
    // PQreset waits up to the connect time-out given when it connected.
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK) return false;
    std::string ignored;
    return configure(&ignored);
}

std::string PgConnection::lastError() const {
    // The reason for giving up is kept on this side, since libpq knows nothing of a deadline that
    // passed here.
    if (m_givenUp) return m_givenUpWhy;
    std::string text = PQerrorMessage(m_conn);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

} // namespace brastel::server
