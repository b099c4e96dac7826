#include "server/share_service.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/hex.h"
#include "server/design_blob.h"
#include "server/json_writer.h"
#include "server/listing_render.h"
#include "server/text_pool.h"
#include "server/upload_group.h"
#include "wire/check_key.h"
#include "wire/design_form.h"
#include "wire/form.h"
#include "wire/protocol.h"

namespace brastel::server {

namespace p = brastel::protocol;

namespace {

// Free text from a device is kept, but not without bound.
constexpr size_t kMaxDeviceText = 256;
// What a thread's form reader keeps between requests: the app's largest
// upload (60 jewels) with room to spare; a larger body's buffers are let go.
constexpr size_t kFormKept = 64 * 1024;

// Accepts exactly the form newIdentity produces: 32 characters, digits and lower-case a to f.
// Upper-case hex is refused, so an identity has one spelling only.
bool isIdentity(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// A missing field becomes an empty text. The result still points into the request body and must
// not outlive it.
std::string_view clip(const std::string_view* text) {
    if (!text) return {};
    return text->substr(0, kMaxDeviceText);
}

// NotFound is taken to mean the design, so this suits calls made once the device is known. Where
// NotFound can mean the device, the callers choose UnknownDevice themselves.
ServerError fromStore(StoreError error) {
    switch (error) {
    case StoreError::None: return ServerError::None;
    case StoreError::NotFound: return ServerError::UnknownDesign;
    case StoreError::TooSoon: return ServerError::TooSoon;
    case StoreError::RateLimited: return ServerError::RateLimited;
    case StoreError::Conflict:
    case StoreError::Unavailable: return ServerError::Unavailable;
    }
    // Reached only by a value outside the enumeration. With no default in the switch, a compiler
    // can warn when a new StoreError is left out.
    return ServerError::Unavailable;
}

// Every data answer begins with the frame: the outcome, the server's time and
// the check key of that time for the requesting identity.
void writeFrame(JsonWriter& out, ServerError error, int64_t now, std::string_view uuid, std::string_view key) {
    // The check key is made over this decimal text, so it must be the same `now` that goes out as
    // the send time. Reading the clock a second time could make the two disagree.
    std::string time = std::to_string(now);
    out.member(p::kErrorstatus, error == ServerError::None ? 0 : 1);
    out.member(p::kErrorstatusSub, int64_t(error));
    out.member(p::kSendtime, now);
    out.member(p::kChkKey, getNetChkKey(time, uuid, key));
}

// Every listing answer begins with the frame, the mode's total and the
// number of designs that follow.
JsonWriter listingHead(int64_t now, std::string_view uuid, std::string_view key, int64_t total, size_t listed) {
    // The object is returned still open. The caller adds the designs and closes it, either with
    // finish() or by writing the last brace itself.
    JsonWriter out(512);
    writeFrame(out, ServerError::None, now, uuid, key);
    out.member(p::kTtlSWCnt, total);
    out.member(p::kGetswCnt, int64_t(listed));
    return out;
}

// What a listing request asks for; nothing when a field is missing or out
// of range.
struct ListingRequest {
    p::ListMode mode;
    // Counted in designs from 0, not in pages.
    int64_t offset;
    int count;
};
// An absent field is parsed as an empty text and so ends in the same refusal as one that is no
// number. The ranges are checked before the offset is computed, so the offset is never negative.
std::optional<ListingRequest> listingRequest(const FormReader& form) {
    auto perPage = parseInt32(form.find(p::kPageItemCnt) ? *form.find(p::kPageItemCnt) : "");
    auto page = parseInt32(form.find(p::kPageCnt) ? *form.find(p::kPageCnt) : "");
    auto mode = parseInt32(form.find(p::kSelectMode) ? *form.find(p::kSelectMode) : "");
    if (!perPage || !page || !mode || *perPage < 1 || *perPage > p::kPageItemMax || *page < 1 || *mode < 1 ||
        *mode > 4) {
        return std::nullopt;
    }
    // Pages count from 1: page 3 with 4 designs each gives offset (3 - 1) * 4 = 8. The product is
    // taken in 64 bits because the largest 32-bit page number times 4 would overflow an int.
    return ListingRequest{p::ListMode(*mode), (int64_t(*page) - 1) * *perPage, *perPage};
}

// One design's members of a listing answer: its kept text, then the counts
// that change.
void writeListed(JsonWriter& out, Answer& answer, int i, std::shared_ptr<const std::string> text, int32_t goodCnt,
                 bool liked, int32_t dlcnt) {
    const ListingKeys& keys = ListingKeys::get();
    out.members(std::move(text), answer);
    out.member(keys.goodCnt(i), goodCnt);
    out.member(keys.chkGood(i), liked ? 1 : 0);
    out.member(keys.dlcnt(i), dlcnt);
}

} // namespace

// Words for people; the answers themselves carry the number. A new code needs a case here, or it
// reads as "unknown error".
std::string_view to_string(ServerError error) {
    switch (error) {
    case ServerError::None: return "ok";
    case ServerError::BadForm: return "bad form";
    case ServerError::UnknownDevice: return "unknown device";
    case ServerError::BadSendtime: return "sendtime is not an integer";
    case ServerError::BadCheckKey: return "wrong check key";
    case ServerError::BadDesign: return "bad design fields";
    case ServerError::TooSoon: return "upload too soon";
    case ServerError::UnknownDesign: return "unknown design";
    case ServerError::BadListing: return "bad listing request";
    case ServerError::BodyTooLarge: return "body too large";
    case ServerError::Unavailable: return "database unavailable";
    case ServerError::UnknownScript: return "unknown script";
    case ServerError::RateLimited: return "too many requests from this address";
    }
    return "unknown error";
}

ShareService::ShareService(DesignStore& store, ServiceSettings settings, Clock clock)
    : m_store(store), m_settings(std::move(settings)), m_clock(std::move(clock)), m_texts(m_settings.designTexts) {
    if (m_settings.pageCache > 0) {
        m_cache = std::make_unique<ListingCache>(m_store, m_texts, m_settings.pageCache);
        m_group = std::make_unique<UploadGroup>(m_store, *m_cache);
    }
}

ShareService::~ShareService() = default;

// What a script is handed: the request, and for a data script its checked
// frame.
struct ShareService::Call {
    std::string_view body;
    RequestNote* note = nullptr;
    std::optional<Reply>* later = nullptr;
    int64_t now = 0;
    std::string_view uuid;
    const FormReader* form = nullptr;
    Answer refuse(ShareService& service, ServerError error) const {
        return service.refused(error, now, uuid, note);
    }
};

struct ShareService::Script {
    std::string_view name;
    Answer (ShareService::*handler)(Call&);
    // Registration reads its own form; every other script's frame is checked
    // before its handler runs.
    bool framed;
    // Only a listing may leave a read open for the thread's next listing.
    bool mayHoldRead;
    // An upload's ~1,000 design fields are read into their slots as they come.
    bool uploadForm;
    // Answered once its change is committed, on a store that queues writes.
    bool mayAnswerLater;
};

const ShareService::Script* ShareService::script(std::string_view name) {
    static const Script kScripts[] = {
        {p::kInitScript, &ShareService::registration, false, false, false, false},
        {p::kListScript, &ShareService::listing, true, true, false, false},
        {p::kUploadScript, &ShareService::upload, true, false, true, true},
        {p::kGoodScript, &ShareService::like, true, false, false, false},
        {p::kDownloadScript, &ShareService::download, true, false, false, false},
        {p::kReportScript, &ShareService::report, true, false, false, false},
    };
    for (const Script& s : kScripts) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

// Only devices that were found are kept. An unknown identity is asked of the store each time, so a
// device that registers a moment later is seen at once.
std::optional<Device> ShareService::device(const std::string& uuid, StoreError* error) {
    if (auto known = m_devices.find(uuid)) {
        *error = StoreError::None;
        return Device{*known};
    }
    auto found = m_store.findDevice(uuid, error);
    if (found) m_devices.put(uuid, found->accountId);
    return found;
}

std::optional<Device> ShareService::caller(Call& call, Answer* refusal) {
    StoreError error = StoreError::None;
    auto found = device(std::string(call.uuid), &error);
    if (!found) {
        *refusal = call.refuse(*this, error == StoreError::NotFound ? ServerError::UnknownDevice
                                                                    : ServerError::Unavailable);
        return std::nullopt;
    }
    call.note->accountId = found->accountId;
    return found;
}

// Returns an empty text when the generator fails, and callers must check for that. 16 random bytes
// become 32 hex digits.
std::string ShareService::newIdentity() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1) return {};
    return lowerHex(bytes);
}

Answer ShareService::handle(std::string_view name, std::string_view body, RequestNote* note) {
    return dispatch(name, body, note);
}

bool ShareService::answersLater(std::string_view name) const {
    const Script* s = script(name);
    return s && s->mayAnswerLater && m_store.queuesWrites();
}

void ShareService::handleAsync(std::string_view name, std::string_view body, RequestNote note, Reply reply) {
    if (!answersLater(name)) {
        Answer answer = handle(name, body, &note);
        return reply(std::move(answer), std::move(note));
    }
    std::optional<Reply> later(std::move(reply));
    Answer answer;
    try {
        answer = dispatch(name, body, &note, &later);
    } catch (const std::exception& e) {
        // Before the store took the change, so nothing was stored.
        if (!later) throw;
        answer = failed(name, e, &note);
    }
    if (later) (*later)(std::move(answer), std::move(note));
}

Answer ShareService::dispatch(std::string_view name, std::string_view body, RequestNote* note,
                              std::optional<Reply>* later) {
    const Script* s = script(name);
    (void)m_store.readWouldHaveWaited(); // a flag left by an earlier request
    // A read is held only from one listing to the next.
    if (!s || !s->mayHoldRead) endHeldRead();
    Call call;
    call.body = body;
    call.note = note;
    call.later = later;
    if (s && !s->framed) return (this->*s->handler)(call);
    call.now = m_clock();
    if (!s) return call.refuse(*this, ServerError::UnknownScript);

    // Reused by every request of this thread: an upload's body, its fields
    // and their slots are some 20 KB, allocated afresh for each otherwise.
    // Nothing read from it outlives this call.
    thread_local FormReader t_form;
    FormReader& form = t_form;
    struct Trim {
        FormReader& form;
        ~Trim() { form.release(kFormKept); }
    } trim{form};
    if (form.parse(body, s->uploadForm ? &uploadFormSchema() : nullptr) != FormError::None) {
        // Answer with the check key of the identity sent, when one was, so
        // the app reads this as a refusal rather than a forged answer.
        for (const FormFieldView& f : form.fields()) {
            if (f.name == p::kUuid) {
                call.uuid = f.value;
                break;
            }
        }
        return call.refuse(*this, ServerError::BadForm);
    }
    const std::string_view* uuid = form.find(p::kUuid);
    const std::string_view* sendtime = form.find(p::kSendtime);
    const std::string_view* chkKey = form.find(p::kChkKey);
    if (!uuid || !sendtime) return call.refuse(*this, ServerError::BadForm);
    call.uuid = *uuid;
    note->uuidPrefix = uuid->substr(0, 8);
    if (!parseInt64(*sendtime)) return call.refuse(*this, ServerError::BadSendtime);
    if (!chkKey || !sameCheckKey(getNetChkKey(*sendtime, call.uuid, m_settings.chkKey), *chkKey)) {
        return call.refuse(*this, ServerError::BadCheckKey);
    }
    call.form = &form;
    Answer answer = (this->*s->handler)(call);
    // A read that would have waited on a thread that must not wait: nothing
    // was changed (no change was queued), and the caller runs the request
    // again where it may wait.
    if (m_store.readWouldHaveWaited() && (!later || *later)) {
        note->needsStore = true;
        return {};
    }
    return answer;
}

Answer ShareService::failed(std::string_view name, const std::exception& e, RequestNote* note) {
    std::fprintf(stderr, "brastel-server: %.*s failed: %s\n", int(name.size()), name.data(), e.what());
    *note = RequestNote{ServerError::Unavailable, {}, 0, note->clientAddress};
    return refusal(ServerError::Unavailable);
}

std::string ShareService::refusedFor(std::string_view uuid, ServerError error, RequestNote* note) {
    note->uuidPrefix = uuid.substr(0, 8);
    return refused(error, m_clock(), uuid, note);
}

std::string ShareService::formUuid(std::string_view body) {
    const std::string_view key = p::kUuid;
    for (size_t at = 0; at < body.size();) {
        const size_t end = std::min(body.find('&', at), body.size());
        std::string_view field = body.substr(at, end - at);
        if (field.size() > key.size() && field.substr(0, key.size()) == key && field[key.size()] == '=') {
            std::string_view value = field.substr(key.size() + 1);
            return isIdentity(value) ? std::string(value) : std::string();
        }
        at = end + 1;
    }
    return {};
}

std::string ShareService::refusal(ServerError error) {
    // refused needs a note to write into. This one is thrown away, so the caller has to note the
    // error itself.
    RequestNote unused;
    return refused(error, m_clock(), "", &unused);
}

std::string ShareService::refused(ServerError error, int64_t now, std::string_view uuid, RequestNote* note) {
    note->error = error;
    JsonWriter out;
    writeFrame(out, error, now, uuid, m_settings.chkKey);
    return out.finish();
}

Answer ShareService::registration(Call& call) {
    RequestNote* note = call.note;
    int64_t now = m_clock();
    auto answer = [&](ServerError error, int isInit, std::string_view uuid, int64_t accountId) {
        note->error = error;
        note->accountId = accountId;
        JsonWriter out;
        out.member(p::kRetstatus, error == ServerError::None ? 1 : -1);
        out.member(p::kErrorstatus, int64_t(error));
        out.member(p::kIsInitApp, isInit);
        out.member(p::kVersionChk, m_settings.versionTag);
        out.member(p::kUuid, uuid);
        out.member(p::kAccountId, accountId);
        out.member(p::kSendtime, now);
        return out.finish();
    };

    FormReader form;
    if (form.parse(call.body) != FormError::None) return answer(ServerError::BadForm, 0, "", 0);
    const std::string_view* uuid = form.find(p::kUuid);
    if (!uuid) return answer(ServerError::BadForm, 0, "", 0);
    note->uuidPrefix = uuid->substr(0, 8);
    // The app always sends both; a registration without them is not the app's.
    if (!form.find(p::kOsInfo) || !form.find(p::kOs)) return answer(ServerError::BadForm, 0, "", 0);
    std::string_view osInfo = clip(form.find(p::kOsInfo)), os = clip(form.find(p::kOs));
    const std::string& address = note->clientAddress;

    StoreError error = StoreError::None;
    if (uuid->empty()) {
        // A fresh identity; a collision of 128 random bits would mean a broken
        // generator, but costs nothing to survive.
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::string identity = newIdentity();
            if (identity.empty()) break;
            auto device = m_store.addDevice(identity, osInfo, os, address, now, &error);
            if (device) {
                note->uuidPrefix = identity.substr(0, 8);
                return answer(ServerError::None, 1, identity, device->accountId);
            }
            if (error != StoreError::Conflict) break;
        }
        return answer(error == StoreError::RateLimited ? ServerError::RateLimited : ServerError::Unavailable, 0, "", 0);
    }

    if (auto device = m_store.findDevice(*uuid, &error)) return answer(ServerError::None, 0, *uuid, device->accountId);
    if (error != StoreError::NotFound) return answer(ServerError::Unavailable, 0, "", 0);
    // An identity this server issued but no longer holds (a restored or
    // replaced database): the app keeps its identity for good, so take it
    // back rather than shut the device out of sharing forever.
    if (!isIdentity(*uuid)) return answer(ServerError::UnknownDevice, 0, "", 0);
    auto device = m_store.addDevice(*uuid, osInfo, os, address, now, &error);
    if (!device && error == StoreError::Conflict) device = m_store.findDevice(*uuid, &error);
    if (!device) {
        return answer(error == StoreError::RateLimited ? ServerError::RateLimited : ServerError::Unavailable, 0, "", 0);
    }
    return answer(ServerError::None, 0, *uuid, device->accountId);
}

Answer ShareService::listing(Call& call) {
    if (call.note->memoryOnly) {
        // Only a kept page with its device known needs nothing of the store.
        auto known = m_cache ? m_devices.find(std::string(call.uuid)) : std::nullopt;
        if (!known) {
            call.note->needsStore = true;
            return {};
        }
        call.note->accountId = *known;
        return listingKept(*call.form, Device{*known}, call.uuid, call.now, call.note);
    }
    if (!m_cache) return listingRead(*call.form, call.uuid, call.now, call.note);
    Answer refusal;
    auto viewer = caller(call, &refusal);
    if (!viewer) return refusal;
    return listingKept(*call.form, *viewer, call.uuid, call.now, call.note);
}

Answer ShareService::listingKept(const FormReader& form, const Device& viewer, std::string_view uuid, int64_t now,
                                 RequestNote* note) {
    auto request = listingRequest(form);
    if (!request) return refused(ServerError::BadListing, now, uuid, note);
    ListingCache::Listing listed =
        m_cache->listing(request->mode, viewer, request->offset, request->count,
                         note->memoryOnly ? ListingCache::Reach::MemoryOnly : ListingCache::Reach::Store);
    if (listed.needsStore) {
        note->needsStore = true;
        return {};
    }
    if (listed.error != StoreError::None) return refused(fromStore(listed.error), now, uuid, note);
    Answer answer;
    JsonWriter out = listingHead(now, uuid, m_settings.chkKey, listed.total, listed.designs.size());
    for (size_t i = 0; i < listed.designs.size(); ++i) {
        ListingCache::Listed& d = listed.designs[i];
        writeListed(out, answer, int(i), std::move(d.text), d.goodCnt, d.liked, d.dlcnt);
    }
    note->error = ServerError::None;
    answer.append(out.finish());
    return answer;
}

Answer ShareService::listingRead(const FormReader& form, std::string_view uuid, int64_t now, RequestNote* note) {
    auto refuse = [&](ServerError error) { return refused(error, now, uuid, note); };
    auto request = listingRequest(form);
    if (!request) {
        // An unknown identity is refused as such before its request is read.
        StoreError error = StoreError::None;
        auto device = m_store.findDevice(uuid, &error);
        if (!device) return refuse(error == StoreError::NotFound ? ServerError::UnknownDevice : ServerError::Unavailable);
        note->accountId = device->accountId;
        return refuse(ServerError::BadListing);
    }
    // Reused by every listing of this thread.
    thread_local ListingRead read;
    // The kept texts of designs the read finds, by their place on the page.
    std::array<std::shared_ptr<const std::string>, protocol::kPageItemMax> kept;
    read.known = nullptr;
    read.holdRead = note->mayHoldRead;
    if (m_texts.keeps()) {
        read.known = [this, &kept](int64_t infoNo, size_t place) {
            auto text = m_texts.find(infoNo, place);
            if (!text) return false;
            kept[place] = std::move(text);
            return true;
        };
    }
    m_store.readListing(uuid, request->mode, request->offset, request->count, &read);
    read.known = nullptr;
    if (read.error != StoreError::None) {
        return refuse(read.error == StoreError::NotFound ? ServerError::UnknownDevice : ServerError::Unavailable);
    }
    note->accountId = read.accountId;
    if (m_texts.keeps()) {
        // Sent as the kept texts themselves, as the page cache sends them.
        Answer answer;
        JsonWriter out = listingHead(now, uuid, m_settings.chkKey, read.total, read.designs.size());
        for (size_t i = 0; i < read.designs.size(); ++i) {
            const ListedDesign& d = read.designs[i];
            auto text = d.known ? std::move(kept[i]) : m_texts.text(int(i), d.infoNo, d.jitemCnt, read.fields(d), read.jewels(d));
            writeListed(out, answer, int(i), std::move(text), d.goodCnt, d.liked, d.dlcnt);
        }
        note->error = ServerError::None;
        answer.append(out.finish());
        return answer;
    }

    JsonWriter head = listingHead(now, uuid, m_settings.chkKey, read.total, read.designs.size());
    const ListingRender& render = ListingRender::get();
    size_t most = head.text().size() + 1;
    for (const ListedDesign& d : read.designs) most += render.maxDesignSize(d.jitemCnt);
    auto text = TextPool::take(most);
    char* out = std::copy(head.text().begin(), head.text().end(), text->data());
    for (size_t i = 0; i < read.designs.size(); ++i) {
        const ListedDesign& d = read.designs[i];
        out = render.writeDesign(out, int(i), d, read.fields(d), read.jewels(d));
    }
    *out++ = '}';
    text->resize(size_t(out - text->data()));
    note->error = ServerError::None;
    Answer answer;
    answer.append(std::move(text));
    return answer;
}

Answer ShareService::upload(Call& call) {
    Answer refusal;
    auto device = caller(call, &refusal);
    if (!device) return refusal;
    RequestNote* note = call.note;
    DesignFormResult design = readUploadedDesign(*call.form);
    if (design.error != DesignFormError::None) return call.refuse(*this, ServerError::BadDesign);
    if (!call.later || !*call.later) {
        return uploadAnswer(*device, m_store.addDesign(*device, design.design, note->clientAddress, call.now),
                            call.now, call.uuid, note);
    }
    // The form views the request's body, which may be gone by the commit:
    // the answer keeps copies.
    auto answerLater = [this, device = *device, now = call.now, uuid = std::string(call.uuid), note = *note,
                        reply = std::move(**call.later)](const UploadResult& stored) mutable {
        // A stored upload waits for the end of its group, so that the pages
        // it makes stale are read again once for the whole group.
        const bool hold = m_group && stored.error == StoreError::None;
        Answer answer;
        try {
            answer = uploadAnswer(device, stored, now, uuid, &note, !hold);
        } catch (const std::exception& e) {
            answer = failed(p::kUploadScript, e, &note);
        }
        std::function<void()> answerIt = [reply = std::move(reply), answer = std::move(answer),
                                          note = std::move(note)]() mutable {
            reply(std::move(answer), std::move(note));
        };
        if (hold) {
            if (m_group->hold(device, stored, answerIt)) return;
            m_cache->uploaded(device, stored);
        }
        answerIt();
    };
    call.later->reset();
    m_store.addDesignAsync(*device, design.design, note->clientAddress, call.now, std::move(answerLater));
    return {};
}

Answer ShareService::uploadAnswer(const Device& device, const UploadResult& stored, int64_t now, std::string_view uuid,
                                  RequestNote* note, bool record) {
    if (stored.error != StoreError::None) {
        return refused(stored.error == StoreError::NotFound ? ServerError::UnknownDevice : fromStore(stored.error), now,
                       uuid, note);
    }
    if (record && m_cache) m_cache->uploaded(device, stored);
    note->error = ServerError::None;
    JsonWriter out;
    writeFrame(out, ServerError::None, now, uuid, m_settings.chkKey);
    out.member(p::kInfoNo, stored.infoNo);
    return out.finish();
}

Answer ShareService::like(Call& call) { return reaction(call, Reaction::Like); }
Answer ShareService::download(Call& call) { return reaction(call, Reaction::Download); }
Answer ShareService::report(Call& call) { return reaction(call, Reaction::Report); }

Answer ShareService::reaction(Call& call, Reaction reaction) {
    Answer refusal;
    auto device = caller(call, &refusal);
    if (!device) return refusal;
    RequestNote* note = call.note;
    const std::string_view* infoText = call.form->find(p::kInfoNo);
    auto infoNo = parseInt64(infoText ? *infoText : "");
    if (!infoNo) return call.refuse(*this, ServerError::BadForm);
    ReactionResult result;
    switch (reaction) {
    case Reaction::Like: result = m_store.like(*device, *infoNo, note->clientAddress, call.now); break;
    case Reaction::Download: result = m_store.download(*device, *infoNo, call.now); break;
    case Reaction::Report: result = m_store.report(*device, *infoNo, note->clientAddress, call.now); break;
    }
    if (result.error != StoreError::None) return call.refuse(*this, fromStore(result.error));
    if (m_cache) m_cache->reacted(*device, *infoNo, reaction, result);
    note->error = ServerError::None;
    JsonWriter out;
    writeFrame(out, ServerError::None, call.now, call.uuid, m_settings.chkKey);
    return out.finish();
}

} // namespace brastel::server
