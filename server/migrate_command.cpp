#include "server/migrate_command.h"

#include "server/pg_schema.h"
#include "server/pg_store.h"
#include "server/sqlite_handle.h"
#include "server/sqlite_store.h"
#include "server/store_factory.h"

namespace brastel::server {

// The bytes 0a ff become \x0aff, in lower case like PostgreSQL's own hex output, so that blobs can
// be compared as plain strings.
std::string hexOf(std::span<const unsigned char> bytes) {
    static const char* kHex = "0123456789abcdef";
    std::string out = "\\x";
    for (unsigned char b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

namespace {

constexpr const char* kUsage = "usage: brastel-server migrate --from FILE --to postgresql://URI\n";

// The kind picks both the cast in the INSERT and the text form that a value is compared in.
enum class Kind { Integer, Text, Bytes };
struct Column {
    const char* name;
    Kind kind;
};
// A column's place in the list is also its index in the SELECT and, plus one, its placeholder
// number in the INSERT, so copying and comparing can go by position alone.
struct Table {
    const char* name;
    std::vector<Column> columns;
    const char* order; // the primary key
};

// Every table that holds data; the ranking counts are rebuilt instead.
const std::vector<Table>& tables() {
    static const std::vector<Table> kTables = {
        {"device",
         {{"account_id", Kind::Integer}, {"uuid", Kind::Text}, {"os_info", Kind::Text}, {"os", Kind::Text},
          {"created", Kind::Integer}, {"last_upload", Kind::Integer}, {"listed_uploads", Kind::Integer},
          {"reg_address", Kind::Text}},
         "account_id"},
        {"design",
         {{"info_no", Kind::Integer}, {"account_id", Kind::Integer}, {"uploaded", Kind::Integer},
          {"good_cnt", Kind::Integer}, {"dl_cnt", Kind::Integer}, {"report_cnt", Kind::Integer},
          {"hidden", Kind::Integer}, {"jitem_cnt", Kind::Integer}, {"fields", Kind::Bytes}, {"jewels", Kind::Bytes},
          {"moderation", Kind::Integer}},
         "info_no"},
        {"design_like", {{"info_no", Kind::Integer}, {"account_id", Kind::Integer}, {"created", Kind::Integer}},
         "info_no, account_id"},
        {"design_download", {{"info_no", Kind::Integer}, {"account_id", Kind::Integer}, {"created", Kind::Integer}},
         "info_no, account_id"},
        {"design_report", {{"info_no", Kind::Integer}, {"account_id", Kind::Integer}, {"created", Kind::Integer}},
         "info_no, account_id"},
        {"address_use",
         {{"address", Kind::Text}, {"action", Kind::Integer}, {"period", Kind::Integer}, {"n", Kind::Integer}},
         "address, action, period"},
    };
    return kTables;
}

std::string columnList(const Table& t) {
    std::string out;
    for (const Column& c : t.columns) out += (out.empty() ? "" : ", ") + std::string(c.name);
    return out;
}

// The statement that reads a table in key order. The SQLite handle keeps
// statements by the address of their text, so each table's text lives for
// the whole program.
const char* selectOf(const Table& t) {
    // Built once and never changed afterwards, so the pointers handed out by c_str() stay valid.
    static std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        for (const Table& table : tables()) {
            out.push_back("SELECT " + columnList(table) + " FROM " + table.name + " ORDER BY " + table.order);
        }
        return out;
    }();
    // The table's offset within tables() is the index of its text, so `t` must be a reference to
    // an element of that list. A copied Table would give a meaningless index.
    return texts[size_t(&t - tables().data())].c_str();
}


// One value as both sides print it: NULL apart, integers in decimal, bytes
// as PostgreSQL's hex form.
using Value = std::optional<std::string>;

Value sqliteValue(SqliteStatement& row, int i, Kind kind) {
    // NULL is told apart first, so that it never compares equal to an empty text or a zero.
    if (row.columnIsNull(i)) return std::nullopt;
    switch (kind) {
    case Kind::Integer: return std::to_string(row.columnInt(i));
    case Kind::Text: return row.columnText(i);
    case Kind::Bytes: return hexOf(row.columnBlob(i));
    }
    return std::nullopt;
}

// Copies one table inside the open transaction; the number of rows.
std::optional<int64_t> copyTable(SqliteConnection& from, PgConnection& to, const Table& t, std::string* error) {
    // For design_like this builds INSERT INTO design_like (info_no, account_id, created) VALUES
    // ($1::bigint, $2::bigint, $3::bigint).
    std::string insert = "INSERT INTO " + std::string(t.name) + " (" + columnList(t) + ") VALUES (";
    for (size_t i = 0; i < t.columns.size(); ++i) {
        const char* type = t.columns[i].kind == Kind::Integer ? "bigint" : t.columns[i].kind == Kind::Text ? "text"
                                                                                                             : "bytea";
        insert += (i ? ", $" : "$") + std::to_string(i + 1) + "::" + type;
    }
    insert += ")";
    const std::string name = std::string("copy_") + t.name;
    auto rows = from.prepare(selectOf(t));
    int64_t copied = 0;
    int rc;
    // The last result code outlives the loop, because the end of the table and a read error both
    // leave it and only SQLITE_DONE means that the whole table was read.
    while ((rc = rows.step()) == SQLITE_ROW) {
        std::vector<PgParam> params;
        for (size_t i = 0; i < t.columns.size(); ++i) {
            // NULL has to be handled before the last branch, which dereferences the optional that
            // sqliteValue leaves empty for NULL. Blobs are passed as raw bytes; their hex form
            // serves only the comparison.
            if (rows.columnIsNull(int(i))) params.push_back(PgParam::none());
            else if (t.columns[i].kind == Kind::Bytes) params.push_back(PgParam::bytes(rows.columnBlob(int(i))));
            else params.emplace_back(*sqliteValue(rows, int(i), t.columns[i].kind));
        }
        PgResult done = to.run(name.c_str(), insert.c_str(), params);
        if (!done.ok()) {
            *error = "cannot copy into " + std::string(t.name) + ": " + to.lastError();
            return std::nullopt;
        }
        ++copied;
    }
    if (rc != SQLITE_DONE) {
        *error = "cannot read " + std::string(t.name) + ": " + from.lastError();
        return std::nullopt;
    }
    return copied;
}

// Reads the table from both sides in key order, row by row, in pages.
bool compareTable(SqliteConnection& from, PgConnection& to, const Table& t, std::string* error) {
    auto rows = from.prepare(selectOf(t));
    // A cursor, so that a million designs are never held in memory at once.
    std::string declare = std::string("DECLARE compare_rows NO SCROLL CURSOR FOR ") + selectOf(t);
    // A cursor declared like this exists only inside a transaction, so the caller's BEGIN must
    // still be open. That same transaction is what lets the cursor see the rows just inserted and
    // not yet committed.
    if (!to.command(declare.c_str(), error)) return false;
    int64_t index = 0;
    bool sqliteDone = false;
    while (true) {
        PgResult page(PQexec(to.raw(), "FETCH 1000 FROM compare_rows"));
        if (!page.ok()) {
            *error = "cannot read back " + std::string(t.name) + ": " + to.lastError();
            return false;
        }
        // The index runs on across pages, so the message names the row within the whole table: the
        // third row of the second page, after a full first one, is row 1003.
        for (int r = 0; r < page.rows(); ++r, ++index) {
            if (rows.step() != SQLITE_ROW) {
                *error = std::string(t.name) + ": more rows in the copy than in the file";
                return false;
            }
            for (size_t c = 0; c < t.columns.size(); ++c) {
                Value mine = sqliteValue(rows, int(c), t.columns[c].kind);
                Value theirs = page.isNull(r, int(c)) ? Value() : Value(std::string(page.text(r, int(c))));
                if (mine != theirs) {
                    *error = std::string(t.name) + " row " + std::to_string(index + 1) + ": " + t.columns[c].name +
                             " differs after the copy";
                    return false;
                }
            }
        }
        if (page.rows() == 0) break;
    }
    // The copy has run out here, so one more step on the file must report its end. Without this
    // check, rows missing from the tail of the copy would go unnoticed.
    sqliteDone = rows.step() == SQLITE_DONE;
    // Each table declares its cursor under the same name in the same transaction, so this one must
    // be closed before the next table is compared.
    to.command("CLOSE compare_rows");
    if (!sqliteDone) {
        *error = std::string(t.name) + ": fewer rows in the copy than in the file";
        return false;
    }
    return true;
}

} // namespace

int runMigrate(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    std::string fromPath, toUri;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--from" && i + 1 < args.size()) fromPath = args[++i];
        else if (args[i] == "--to" && i + 1 < args.size()) toUri = args[++i];
        else {
            std::fputs(kUsage, err);
            return 2;
        }
    }
    if (fromPath.empty() || !isPostgresUri(toUri)) {
        std::fputs(kUsage, err);
        return 2;
    }
    std::string error;
    // Opening brings the file to this build's schema, as a server start would.
    if (!SqliteStore::open(fromPath, StoreLimits{}, &error)) {
        std::fprintf(err, "brastel-server migrate: %s\n", error.c_str());
        return 1;
    }
    SqliteConnection from;
    if (!from.open(fromPath, 5000, &error)) {
        std::fprintf(err, "brastel-server migrate: %s\n", error.c_str());
        return 1;
    }
    // One long transaction of large statements: no statement time-out.
    auto target = openStore(toUri, StoreLimits{}, 1, &error, PgTimeouts{.statementMs = 0});
    if (!target) {
        std::fprintf(err, "brastel-server migrate: %s\n", error.c_str());
        return 1;
    }
    auto db = static_cast<PgStore&>(*target).borrow();
    auto fail = [&](const std::string& why) {
        db->command("ROLLBACK");
        std::fprintf(err, "brastel-server migrate: %s; nothing was copied\n", why.c_str());
        return 1;
    };
    // One read transaction on the file and one write transaction on the
    // database: the copy is of one moment, and all or nothing.
    SqliteTransaction reading(from, SqliteTransaction::Kind::Read);
    if (!reading.begun()) return fail("cannot read " + fromPath + ": " + from.lastError());
    if (!db->command("BEGIN", &error)) return fail(error);
    PgResult used = db->run("migrate_empty", "SELECT (SELECT count(*) FROM device) + (SELECT count(*) FROM design)");
    if (!used.ok()) return fail(db->lastError());
    if (used.integer(0, 0) != 0) return fail("the target database already holds devices or designs");

    for (const Table& t : tables()) {
        auto copied = copyTable(from, *db, t, &error);
        if (!copied) return fail(error);
        std::fprintf(out, "%s: %lld row(s)\n", t.name, (long long)*copied);
    }
    if (!rebuildPgRanking(*db, &error)) return fail(error);
    // A removed design's number stays used: the new sequence starts past the
    // highest number the file ever gave out.
    auto issued = from.prepare("SELECT seq FROM sqlite_sequence WHERE name = 'design'");
    if (issued.step() == SQLITE_ROW) {
        PgResult moved = db->run("migrate_sequence",
                                 "SELECT setval(pg_get_serial_sequence('design', 'info_no'), greatest($1::bigint, "
                                 "(SELECT coalesce(max(info_no), 0) FROM design)) + 1, false)",
                                 {issued.columnInt(0)});
        if (!moved.ok()) return fail(db->lastError());
    }
    for (const Table& t : tables()) {
        if (!compareTable(from, *db, t, &error)) return fail("the copy does not match: " + error);
    }
    if (!db->command("COMMIT", &error)) return fail(error);
    std::fprintf(out, "copied %s to %s; every row compared equal\n", fromPath.c_str(), maskedDb(toUri).c_str());
    return 0;
}

} // namespace brastel::server
