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

// How long anything may wait on the database. A stalled database (or a
// network that drops its packets) then costs each request at most these,
// and a refusal, never a hang.
struct PgTimeouts {
    // Establishing a connection: libpq's connect_timeout (it takes at least
    // 2), unless the URI sets its own.
    int connectSeconds = 5;
    // One statement: the server's statement_timeout, and the client waits
    // kAnswerSlack more for the answer before it gives the connection up
    // (a server that stalled answers nothing, not even its time-out). 0:
    // none, for the operator's commands.
    int statementMs = 5000;
    // Waiting for a free connection of the pool.
    int poolWaitMs = 1000;
    // The longest a change committed through another server may take to
    // show in this one's kept listings (PgChangeFeed).
    int changesWithinMs = 250;
};

class PgConnection {
public:
    // Beyond the statement time-out, so that normally the server's own
    // time-out answers first and the connection stays usable.
    static constexpr int kAnswerSlackMs = 500;

    // Connects with `conninfo`; null with libpq's message (which never holds
    // the password) on failure.
    static std::unique_ptr<PgConnection> connect(const std::string& conninfo, std::string* error,
                                                 const PgTimeouts& timeouts = {});
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs `sql`, prepared under `name` on first use.
    PgResult run(const char* name, const char* sql, std::initializer_list<PgParam> params = {});
    PgResult run(const char* name, const char* sql, const std::vector<PgParam>& params);
    // A fixed command without parameters (BEGIN, COMMIT, a migration script).
    bool command(const char* sql, std::string* error = nullptr);
    // The same, with its result, so that a failure's SQLSTATE can be read.
    // Bounded like every statement: a COMMIT the database never answers is
    // given up after the time-out, its outcome unknown to this side.
    PgResult exec(const char* sql);
    // Reconnects after the server went away or a statement was given up;
    // prepared statements are gone too. Waits up to the connect time-out.
    bool healthy();
    // Whether it may be used without reconnecting first; never waits.
    bool usable() const { return !m_givenUp && PQstatus(m_conn) == CONNECTION_OK; }
    std::string lastError() const;
    PGconn* raw() { return m_conn; }

private:
    PgConnection(PGconn* conn, const PgTimeouts& timeouts) : m_conn(conn), m_timeouts(timeouts) {}
    // Sets the session's statement time-out.
    bool configure(std::string* error);
    // The last result of what was just sent (`sent`: whether sending
    // worked), waiting at most the statement time-out and its slack; null
    // when none came, and then the connection is given up.
    PGresult* awaitResult(bool sent);
    PGconn* m_conn;
    PgTimeouts m_timeouts;
    bool m_givenUp = false;
    std::string m_givenUpWhy;
    std::unordered_set<std::string> m_prepared;
};

} // namespace brastel::server
