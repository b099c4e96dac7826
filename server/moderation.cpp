/*
 * Lists the designs waiting in the moderation queue, or restores or removes one of them. All
 * arguments are parsed and checked before the store is opened, so a usage error (status 2) never
 * touches the database. Failures from then on return 1 with a message on err, while out gets only
 * the listing or the confirmation.
 */
#include "server/moderation.h"

#include <ctime>

#include "server/store_factory.h"
#include "wire/form.h"

namespace brastel::server {

namespace {

constexpr const char* kUsage = "usage: brastel-server moderate list|restore N|remove N --db PATH\n";

// The "?" stays when gmtime_r cannot express the time as a calendar date. Otherwise 0, for
// example, gives 1970-01-01T00:00:00Z.
std::string utcTime(int64_t seconds) {
    std::time_t t = std::time_t(seconds);
    std::tm parts{};
    char text[32] = "?";
    if (gmtime_r(&t, &parts)) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

} // namespace

int runModeration(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    std::string db, command;
    std::optional<int64_t> infoNo;
    for (size_t i = 0; i < args.size(); ++i) {
        // A "--db" with no word after it fails this test and is taken as the command or the
        // number, where it is refused. The option may stand before, between or after the other
        // words.
        if (args[i] == "--db" && i + 1 < args.size()) {
            db = args[++i];
        } else if (command.empty()) {
            command = args[i];
        } else if (!infoNo) {
            infoNo = parseInt64(args[i]);
            if (!infoNo) {
                std::fprintf(err, "brastel-server moderate: not a design number: %s\n", args[i].c_str());
                return 2;
            }
        } else {
            std::fputs(kUsage, err);
            return 2;
        }
    }
    bool needsNumber = command == "restore" || command == "remove";
    // The last test refuses both a missing and a surplus number: "remove" without one, and "list
    // 5".
    if (db.empty() || !(command == "list" || needsNumber) || needsNumber != infoNo.has_value()) {
        std::fputs(kUsage, err);
        return 2;
    }

    std::string error;
    // An operator waits at the terminal: no statement time-out.
    auto store = openStore(db, StoreLimits{}, 1, &error, PgTimeouts{.statementMs = 0});
    if (!store) {
        std::fprintf(err, "brastel-server moderate: %s\n", error.c_str());
        return 1;
    }
    if (command == "list") {
        auto queue = store->moderationQueue();
        if (!queue) {
            std::fprintf(err, "brastel-server moderate: cannot read the queue: the database is unavailable\n");
            return 1;
        }
        std::fprintf(out, "%zu design(s) hidden by reports, waiting\n", queue->size());
        if (!queue->empty()) std::fprintf(out, "infoNo\taccount\tuploaded\treports\taddresses\n");
        for (const HiddenDesign& h : *queue) {
            std::fprintf(out, "%lld\t%lld\t%s\t%lld\t%lld\n", (long long)h.infoNo, (long long)h.accountId,
                         utcTime(h.uploaded).c_str(), (long long)h.reports, (long long)h.addresses);
        }
        return 0;
    }
    // The check above guarantees that infoNo is set here, and that a command other than "restore"
    // is "remove".
    StoreError outcome = command == "restore" ? store->restore(*infoNo) : store->remove(*infoNo);
    if (outcome == StoreError::NotFound) {
        std::fprintf(err, "brastel-server moderate: design %lld is not waiting in the moderation queue\n",
                     (long long)*infoNo);
        return 1;
    }
    if (outcome != StoreError::None) {
        std::fprintf(err, "brastel-server moderate: %s; nothing was changed\n", std::string(to_string(outcome)).c_str());
        return 1;
    }
    std::fprintf(out, command == "restore" ? "design %lld is listed again\n" : "design %lld is removed\n",
                 (long long)*infoNo);
    return 0;
}

} // namespace brastel::server
