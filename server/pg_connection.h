// One libpq connection that runs named prepared statements only: each SQL
// text is prepared once per connection under its name, and outside values
// travel as parameters, never inside the text.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace brastel::server {

// One parameter: text, bytes (sent in binary) or NULL.
struct PgParam {
    std::string value;
    bool binary = false;
    bool null = false;
    PgParam(int64_t v) : value(std::to_string(v)) {}
    PgParam(std::string_view v) : value(v) {}
    PgParam(const char* v) : value(v) {}
    PgParam(const std::string& v) : value(v) {}
    static PgParam bytes(std::span<const unsigned char> data) {
        PgParam p{std::string_view(reinterpret_cast<const char*>(data.data()), data.size())};
        p.binary = true;
        return p;
    }
    static PgParam none() {
        PgParam p{""};
        p.null = true;
        return p;
    }
};

class PgResult {
public:
    explicit PgResult(PGresult* result = nullptr) : m_result(result, &PQclear) {}
    // The statement ran (with or without rows).
    bool ok() const;
    int rows() const { return m_result ? PQntuples(m_result.get()) : 0; }
    bool isNull(int row, int column) const { return PQgetisnull(m_result.get(), row, column) != 0; }
    int64_t integer(int row, int column) const;
    std::string_view text(int row, int column) const;
    // A bytea column in text form ("\x..."), decoded.
    std::vector<unsigned char> bytes(int row, int column) const;
    // The same, appended to `out`; false (and `out` as it was) when the
    // text is not bytea's hex form.
    bool appendBytes(int row, int column, std::vector<unsigned char>* out) const;
    // The length of that column once decoded, read off its text without
    // decoding it; nothing when the text is not bytea's hex form.
    std::optional<size_t> byteLength(int row, int column) const;
    // The SQLSTATE of a failure, "" when none.
    std::string sqlState() const;
    int64_t affected() const;

private:
    std::unique_ptr<PGresult, void (*)(PGresult*)> m_result;
};

class PgConnection {
public:
    // Connects with `conninfo`; null with libpq's message (which never holds
    // the password) on failure.
    static std::unique_ptr<PgConnection> connect(const std::string& conninfo, std::string* error);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs `sql`, prepared under `name` on first use.
    PgResult run(const char* name, const char* sql, std::initializer_list<PgParam> params = {});
    PgResult run(const char* name, const char* sql, const std::vector<PgParam>& params);
    // A fixed command without parameters (BEGIN, COMMIT, a migration script).
    bool command(const char* sql, std::string* error = nullptr);
    // Reconnects after the server went away; prepared statements are gone too.
    bool healthy();
    std::string lastError() const;
    PGconn* raw() { return m_conn; }

private:
    explicit PgConnection(PGconn* conn) : m_conn(conn) {}
    PGconn* m_conn;
    std::unordered_set<std::string> m_prepared;
};

} // namespace brastel::server
