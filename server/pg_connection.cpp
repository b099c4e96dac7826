/*
 * Wraps libpq so that results and connections free themselves and statements are prepared on
 * demand. PgConnection::run prepares a name once, remembers it in m_prepared and then executes it
 * with the parameters; healthy forgets those names before it resets the session, since the server
 * drops them with it. Values come back as text, which PgResult turns into integers, views or
 * decoded bytea.
 */
#include "server/pg_connection.h"

#include <cstdlib>

namespace brastel::server {

bool PgResult::ok() const {
    if (!m_result) return false;
    ExecStatusType status = PQresultStatus(m_result.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// SQL NULL comes back from libpq as an empty string and so reads as 0; call isNull first where the
// two differ.
int64_t PgResult::integer(int row, int column) const {
    return std::strtoll(PQgetvalue(m_result.get(), row, column), nullptr, 10);
}

// The view points into the result's own memory and dies with this PgResult.
std::string_view PgResult::text(int row, int column) const {
    return {PQgetvalue(m_result.get(), row, column), size_t(PQgetlength(m_result.get(), row, column))};
}

std::vector<unsigned char> PgResult::bytes(int row, int column) const {
    std::vector<unsigned char> out;
    appendBytes(row, column, &out);
    return out;
}

// Decodes two hex digits per byte after the prefix: "\x0aff" appends 10 and 255, as 0 * 16 + 10 =
// 10 and 15 * 16 + 15 = 255. An empty bytea is just "\x" and appends nothing.
bool PgResult::appendBytes(int row, int column, std::vector<unsigned char>* out) const {
    std::string_view hex = text(row, column);
    if (hex.size() < 2 || hex[0] != '\\' || hex[1] != 'x') return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    const size_t start = out->size();
    out->reserve(start + (hex.size() - 2) / 2);
    for (size_t i = 2; i + 1 < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            out->resize(start);
            return false;
        }
        out->push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

// For "\x0aff", 6 characters long, this gives (6 - 2) / 2 = 2.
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

int64_t PgResult::affected() const {
    return m_result ? std::strtoll(PQcmdTuples(m_result.get()), nullptr, 10) : 0;
}

std::unique_ptr<PgConnection> PgConnection::connect(const std::string& conninfo, std::string* error) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        *error = PQerrorMessage(conn);
        while (!error->empty() && (error->back() == '\n' || error->back() == ' ')) error->pop_back();
        // A failed PQconnectdb still returns an object that has to be freed, after its message has
        // been copied.
        PQfinish(conn);
        return nullptr;
    }
    // Notices (such as "relation exists, skipping") are not ours to print.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    return std::unique_ptr<PgConnection>(new PgConnection(conn));
}

PgConnection::~PgConnection() { PQfinish(m_conn); }

PgResult PgConnection::run(const char* name, const char* sql, std::initializer_list<PgParam> params) {
    return run(name, sql, std::vector<PgParam>(params));
}

PgResult PgConnection::run(const char* name, const char* sql, const std::vector<PgParam>& params) {
    // The name alone decides whether to prepare, so one name must stand for one SQL text. A failed
    // prepare is not remembered and is tried again on the next call.
    if (!m_prepared.contains(name)) {
        PgResult prepared(PQprepare(m_conn, name, sql, int(params.size()), nullptr));
        if (!prepared.ok()) return prepared;
        m_prepared.insert(name);
    }
    std::vector<const char*> values(params.size());
    std::vector<int> lengths(params.size()), formats(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        // libpq takes a null pointer as NULL. The other pointers lead into params, which must stay
        // unchanged until the statement has run.
        values[i] = params[i].null ? nullptr : params[i].value.data();
        lengths[i] = int(params[i].value.size());
        formats[i] = params[i].binary ? 1 : 0;
    }
    return PgResult(PQexecPrepared(m_conn, name, int(params.size()), values.data(), lengths.data(), formats.data(), 0));
}

bool PgConnection::command(const char* sql, std::string* error) {
    PgResult result(PQexec(m_conn, sql));
    if (result.ok()) return true;
    if (error) *error = lastError();
    return false;
}

bool PgConnection::healthy() {
    if (PQstatus(m_conn) == CONNECTION_OK) return true;
    m_prepared.clear();
    PQreset(m_conn);
    return PQstatus(m_conn) == CONNECTION_OK;
}

std::string PgConnection::lastError() const {
    std::string text = PQerrorMessage(m_conn);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

} // namespace brastel::server
