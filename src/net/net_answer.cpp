/*
 * Turns HTTP answers into typed results. Each reading begins with answerArrived, parses the body
 * into an AnswerObject and takes the keys in a fixed order, where a later problem overwrites the
 * code set earlier. readListingAnswer builds on readDataAnswer, which settles the status and the
 * check key, and adds the page. NetResult starts at status 1 and code 0, so an answer that never
 * came has status 1 with code 20000: callers need to look at both.
 */
#include "net/net_answer.h"

#include <limits>

#include "net/util_net.h"
#include "wire/check_key.h"
#include "wire/design_form.h"
#include "wire/protocol.h"

namespace brastel::net {

namespace proto = brastel::protocol;

namespace {
constexpr int32_t kDataError = util_Net::DATA_ERROR_DATA;
constexpr int64_t kFailed = util_Net::DATA_SVSTATUS_ERROR;
constexpr NetResult kMalformed{kFailed, kDataError};
} // namespace

std::optional<AnswerObject> AnswerObject::parse(std::string_view body) {
    // With exceptions off, text that does not parse gives a discarded value, which is not an
    // object, so broken JSON and a bare array end the same way.
    nlohmann::json j = nlohmann::json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) return std::nullopt;
    return AnswerObject(std::move(j));
}

const nlohmann::json* AnswerObject::find(std::string_view key) const {
    auto it = m_json.find(key);
    return it == m_json.end() ? nullptr : &*it;
}

AnswerObject::Read AnswerObject::int64(std::string_view key, int64_t* out) const {
    const nlohmann::json* v = find(key);
    if (!v) return Read::Missing;
    // A number written with a fraction or an exponent is a float to the
    // parser, however round its value; so is one beyond 64 bits.
    if (v->is_number_unsigned()) {
        // The parser stores non-negative integers as unsigned, and the signed test below would
        // accept them too and wrap the large ones. 9223372036854775808 is one past the limit and
        // is refused here.
        const uint64_t u = v->get<uint64_t>();
        if (u > uint64_t(std::numeric_limits<int64_t>::max())) return Read::Malformed;
        *out = int64_t(u);
        return Read::Ok;
    }
    if (!v->is_number_integer()) return Read::Malformed;
    *out = v->get<int64_t>();
    return Read::Ok;
}

// 2147483647 is read and 2147483648 is malformed; out is written only on Ok.
AnswerObject::Read AnswerObject::int32(std::string_view key, int32_t* out) const {
    int64_t wide = 0;
    const Read r = int64(key, &wide);
    if (r != Read::Ok) return r;
    // A value that does not fit the field is not wrapped into one that does.
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
        return Read::Malformed;
    *out = int32_t(wide);
    return Read::Ok;
}

AnswerObject::Read AnswerObject::string(std::string_view key, std::string* out) const {
    const nlohmann::json* v = find(key);
    if (!v) return Read::Missing;
    if (!v->is_string()) return Read::Malformed;
    *out = v->get<std::string>();
    return Read::Ok;
}

std::optional<int64_t> AnswerObject::integer(std::string_view key) const {
    int64_t v = 0;
    if (int64(key, &v) != Read::Ok) return std::nullopt;
    return v;
}

bool answerArrived(const HttpResponse& r) {
    // The HTTP status is not looked at: an answer is judged by its body.
    return r.outcome == HttpResponse::Outcome::Answered && !r.body.empty();
}

// A failure here does not set a status of its own: the status keeps its default 1 or what the
// server sent, and the code says 20000. The server's errorstatus survives only with a success
// status and all four keys present and well formed.
RegistrationAnswer readRegistrationAnswer(const HttpResponse& r) {
    RegistrationAnswer a;
    if (!answerArrived(r)) {
        a.result.retCode = kDataError;
        return a;
    }
    a.arrived = true;
    auto object = AnswerObject::parse(r.body);
    if (!object) {
        a.result.retCode = kDataError;
        return a;
    }
    using Read = AnswerObject::Read;
    // A value of the wrong type anywhere ends the reading with code 20000;
    // what was read before it stays read, as the steps are taken in order.
    auto malformed = [&a] {
        a.result.retCode = kDataError;
        return a;
    };
    int64_t retstatus = 0;
    switch (object->int64(proto::kRetstatus, &retstatus)) {
    case Read::Ok: {
        a.result.retStatus = retstatus;
        int32_t errorstatus = 0;
        const Read e = object->int32(proto::kErrorstatus, &errorstatus);
        if (e == Read::Malformed) return malformed();
        // A missing errorstatus is not an error in itself: the code stays 0.
        if (e == Read::Ok) a.result.retCode = errorstatus;
        break;
    }
    // The status keeps its default 1, which passes the test below, so the four keys are still
    // read.
    case Read::Missing: a.result.retCode = kDataError; break;
    case Read::Malformed: return malformed();
    }
    if (a.result.retStatus != util_Net::DATA_SVSTATUS_SUCCESS) {
        a.result.retCode = kDataError;
        return a;
    }
    // Each key in turn; a missing one gives 20000 and the reading goes on.
    int32_t isInit = 0;
    switch (object->int32(proto::kIsInitApp, &isInit)) {
    case Read::Ok: a.isInitApp = isInit; break;
    case Read::Missing: a.result.retCode = kDataError; break;
    case Read::Malformed: return malformed();
    }
    // versionChk and accountID stay unset when their key is missing, which differs from an empty
    // text or a 0; for isInitApp and uuid the two cases look the same.
    std::string version;
    switch (object->string(proto::kVersionChk, &version)) {
    case Read::Ok: a.versionChk = version; break;
    case Read::Missing: a.result.retCode = kDataError; break;
    case Read::Malformed: return malformed();
    }
    std::string uuid;
    switch (object->string(proto::kUuid, &uuid)) {
    case Read::Ok: a.uuid = uuid; break;
    case Read::Missing: a.result.retCode = kDataError; break;
    case Read::Malformed: return malformed();
    }
    int32_t account = 0;
    switch (object->int32(proto::kAccountId, &account)) {
    case Read::Ok: a.accountID = account; break;
    case Read::Missing: a.result.retCode = kDataError; break;
    case Read::Malformed: return malformed();
    }
    return a;
}

DataAnswer readDataAnswer(const HttpResponse& r, std::string_view uuid, std::string_view key, DataRequest kind) {
    DataAnswer a;
    if (!answerArrived(r)) {
        a.result.retCode = kDataError;
        return a;
    }
    a.object = AnswerObject::parse(r.body);
    if (!a.object) {
        a.result = kMalformed;
        return a;
    }
    using Read = AnswerObject::Read;
    const AnswerObject& o = *a.object;
    int64_t errorstatus = 0;
    switch (o.int64(proto::kErrorstatus, &errorstatus)) {
    case Read::Ok: {
        // 0 keeps the default status 1; every other value becomes -1 and the number itself is not
        // kept in the result.
        if (errorstatus != 0) a.result.retStatus = kFailed;
        int32_t sub = 0;
        const Read s = o.int32(proto::kErrorstatusSub, &sub);
        if (s == Read::Malformed) {
            a.result = kMalformed;
            return a;
        }
        if (s == Read::Ok) a.result.retCode = sub;
        break;
    }
    case Read::Missing: a.result.retCode = kDataError; break;
    case Read::Malformed: a.result = kMalformed; return a;
    }
    std::string chkKey;
    int64_t sendtime = 0;
    // Both are read before either is judged, so a malformed one gives status -1 even when the
    // other is merely missing.
    const Read k = o.string(proto::kChkKey, &chkKey);
    const Read t = o.int64(proto::kSendtime, &sendtime);
    if (k == Read::Malformed || t == Read::Malformed) {
        a.result = kMalformed;
        return a;
    }
    if (k == Read::Missing || t == Read::Missing) a.result.retCode = kDataError;
    // A missing key compares as different; the server's time is not compared
    // with the device's clock, only the key computed from it.
    if (k != Read::Ok || t != Read::Ok ||
        !sameCheckKey(getNetChkKey(std::to_string(sendtime), uuid, key), chkKey))
        a.result.retCode = kDataError;
    // An upload keeps the server's sub code on failure, the others lose it: errorstatus 5 with
    // errorstatusSub 7 gives -1 and 7 for an upload whose check key matches, but -1 and 20000 for
    // a like.
    if (kind != DataRequest::Upload && a.result.retStatus != util_Net::DATA_SVSTATUS_SUCCESS)
        a.result.retCode = kDataError;
    return a;
}

NetResult readListingAnswer(const HttpResponse& r, std::string_view uuid, std::string_view key, ListingPage* page) {
    *page = {};
    DataAnswer a = readDataAnswer(r, uuid, key, DataRequest::Listing);
    // An answer that never came still has status 1, so the object is tested as well. Code 20000
    // alone does not stop the page from being read, so a filled page can come back with it.
    if (a.result.retStatus != util_Net::DATA_SVSTATUS_SUCCESS || !a.object) return a.result;
    const AnswerObject& o = *a.object;
    // Filled apart and moved out at the end, so a malformed design late in the list leaves page
    // empty and not half read.
    ListingPage read;
    using Read = AnswerObject::Read;
    if (o.int32(proto::kTtlSWCnt, &read.ttlSWCnt) != Read::Ok || o.int32(proto::kGetswCnt, &read.getswCnt) != Read::Ok ||
        read.getswCnt < 0 || read.getswCnt > proto::kPageItemMax)
        return kMalformed;
    const ListingLookup lookup = [&o](std::string_view k) { return o.integer(k); };
    for (int i = 0; i < read.getswCnt; ++i) {
        auto design = readListedDesign(i, lookup);
        if (!design) return kMalformed;
        read.designs.push_back(std::move(*design));
    }
    *page = std::move(read);
    return a.result;
}

} // namespace brastel::net
