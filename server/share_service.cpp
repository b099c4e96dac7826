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

bool isIdentity(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string_view clip(const std::string_view* text) {
    if (!text) return {};
    return text->substr(0, kMaxDeviceText);
}

ServerError fromStore(StoreError error) {
    switch (error) {
    case StoreError::None: return ServerError::None;
    case StoreError::NotFound: return ServerError::UnknownDesign;
    case StoreError::TooSoon: return ServerError::TooSoon;
    case StoreError::RateLimited: return ServerError::RateLimited;
    case StoreError::Conflict:
    case StoreError::Unavailable: return ServerError::Unavailable;
    }
    return ServerError::Unavailable;
}

// Every data answer begins with the frame: the outcome, the server's time and
// the check key of that time for the requesting identity.
void writeFrame(JsonWriter& out, ServerError error, int64_t now, std::string_view uuid, std::string_view key) {
    std::string time = std::to_string(now);
    out.member(p::kErrorstatus, error == ServerError::None ? 0 : 1);
    out.member(p::kErrorstatusSub, int64_t(error));
    out.member(p::kSendtime, now);
    out.member(p::kChkKey, getNetChkKey(time, uuid, key));
}

// Every listing answer begins with the frame, the mode's total and the
// number of designs that follow.
JsonWriter listingHead(int64_t now, std::string_view uuid, std::string_view key, int64_t total, size_t listed) {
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
    int64_t offset;
    int count;
};
std::optional<ListingRequest> listingRequest(const FormReader& form) {
    auto perPage = parseInt32(form.find(p::kPageItemCnt) ? *form.find(p::kPageItemCnt) : "");
    auto page = parseInt32(form.find(p::kPageCnt) ? *form.find(p::kPageCnt) : "");
    auto mode = parseInt32(form.find(p::kSelectMode) ? *form.find(p::kSelectMode) : "");
    if (!perPage || !page || !mode || *perPage < 1 || *perPage > p::kPageItemMax || *page < 1 || *mode < 1 ||
        *mode > 4) {
        return std::nullopt;
    }
    return ListingRequest{p::ListMode(*mode), (int64_t(*page) - 1) * *perPage, *perPage};
}

} // namespace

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
    : m_store(store), m_settings(std::move(settings)), m_clock(std::move(clock)),
      m_fragments(std::max<size_t>(m_settings.designTexts, 1)), m_pages(std::max<size_t>(m_settings.pageCache, 1)) {}

std::optional<Device> ShareService::device(const std::string& uuid, StoreError* error) {
    if (auto known = m_devices.find(uuid)) {
        *error = StoreError::None;
        return Device{*known};
    }
    auto found = m_store.findDevice(uuid, error);
    if (found) m_devices.put(uuid, found->accountId);
    return found;
}

std::optional<std::vector<int64_t>> ShareService::likedAmong(const Device& device,
                                                            const std::vector<int64_t>& numbers) {
    if (m_settings.pageCache == 0) return m_store.likedAmong(device, numbers);
    std::shared_ptr<const CachedLikes> likes;
    if (auto cached = m_likes.find(device.accountId); cached && (*cached)->complete) likes = *cached;
    if (!likes) {
        uint64_t start = m_likeClock.load(std::memory_order_acquire);
        auto all = m_store.likesOf(device);
        if (!all) return std::nullopt;
        likes = std::make_shared<const CachedLikes>(CachedLikes{start, true, std::move(*all)});
        m_likes.modify(device.accountId, [&](std::optional<std::shared_ptr<const CachedLikes>>& slot) {
            if (!slot || (*slot)->builtAt <= start) slot = likes;
        });
    }
    std::vector<int64_t> out;
    for (int64_t n : numbers) {
        if (std::binary_search(likes->infoNos.begin(), likes->infoNos.end(), n)) out.push_back(n);
    }
    return out;
}

void ShareService::uploaded(const Device& device, const UploadResult& stored) {
    using C = ListingValidity;
    m_validity.moved(C::Newest, {0, kListingEnd});
    m_validity.moved(C::Liked, stored.likedShift);
    m_validity.moved(C::Downloaded, stored.downloadedShift);
    m_validity.moved(C::Own, {}, device.accountId);
    m_validity.moved(C::Total, {0, kListingEnd});
}

void ShareService::reacted(const Device& device, int64_t infoNo, bool like, const ReactionResult& result) {
    if (!result.counted) return;
    if (result.hidden) {
        // Out of every order and its owner's own list: rare enough to start over.
        m_validity.everything();
        return;
    }
    if (m_raisedEntries.fetch_add(1, std::memory_order_relaxed) >= kMaxRaised) forgetEverything();
    m_raised.modify(infoNo, [&](std::optional<RaisedCounts>& slot) {
        RaisedCounts counts = slot.value_or(RaisedCounts{});
        int32_t& count = like ? counts.goodCnt : counts.dlcnt;
        count = std::max(count, result.newCount);
        slot = counts;
    });
    m_validity.moved(like ? ListingValidity::Liked : ListingValidity::Downloaded, result.moved);
    if (!like) return;
    uint64_t mark = m_likeClock.fetch_add(1, std::memory_order_acq_rel) + 1;
    m_likes.modify(device.accountId, [&](std::optional<std::shared_ptr<const CachedLikes>>& slot) {
        if (slot && (*slot)->complete) {
            auto updated = std::make_shared<CachedLikes>(**slot);
            auto at = std::lower_bound(updated->infoNos.begin(), updated->infoNos.end(), infoNo);
            if (at == updated->infoNos.end() || *at != infoNo) updated->infoNos.insert(at, infoNo);
            updated->builtAt = mark;
            slot = std::move(updated);
        } else {
            slot = std::make_shared<const CachedLikes>(CachedLikes{mark, false, {}});
        }
    });
}

void ShareService::forgetEverything() {
    // The raised counts go first: a page read after the pages are dropped
    // sees every count committed before, and later ones land here again.
    m_raised.clear();
    m_raisedEntries.store(0, std::memory_order_relaxed);
    m_likes.clear();
    m_validity.everything();
}

void ShareService::followOtherProcesses() {
    uint64_t elsewhere = m_store.changesFromElsewhere();
    if (elsewhere == m_seenElsewhere.load(std::memory_order_acquire)) return;
    m_seenElsewhere.store(elsewhere, std::memory_order_release);
    forgetEverything();
}

std::shared_ptr<const std::string> ShareService::fragment(int i, const saveItemInfo& design) {
    if (auto known = m_fragments.find(design.infoNo * protocol::kPageItemMax + i)) return *known;
    const auto fields = encodeFields(design), jewels = encodeJewels(design);
    return fragment(i, design.infoNo, int32_t(design.jewels().size()), fields, jewels);
}

std::shared_ptr<const std::string> ShareService::fragment(int i, int64_t infoNo, int32_t jitemCnt,
                                                          std::span<const unsigned char> fields,
                                                          std::span<const unsigned char> jewels) {
    // Written from the stored bytes, as a listing with nothing kept is.
    // Every upload moves the four designs of the first page newest first to
    // places whose keys were never written; written member by member through
    // JsonWriter instead, the I/O threads took 18-42 us more per upload in a
    // mix of uploads and listings.
    const ListingRender& render = ListingRender::get();
    std::string written(render.maxDesignSize(jitemCnt), '\0');
    char* end = render.writeFragment(written.data(), i, infoNo, jitemCnt, fields, jewels);
    // As JsonWriter::members takes them: without the first comma.
    auto text = std::make_shared<const std::string>(written.data() + 1, size_t(end - written.data()) - 1);
    if (m_settings.designTexts > 0) m_fragments.put(infoNo * protocol::kPageItemMax + i, text);
    return text;
}

void ShareService::writeListed(JsonWriter& out, Answer& answer, int i, const std::shared_ptr<const std::string>& text,
                               int32_t goodCnt, bool liked, int32_t dlcnt) {
    const ListingKeys& keys = ListingKeys::get();
    out.members(text, answer);
    out.member(keys.goodCnt(i), goodCnt);
    out.member(keys.chkGood(i), liked ? 1 : 0);
    out.member(keys.dlcnt(i), dlcnt);
}

namespace {

ListingValidity::Channel channelOf(protocol::ListMode mode) { return ListingValidity::Channel(int(mode)); }

} // namespace

std::shared_ptr<const ShareService::CachedPage> ShareService::page(protocol::ListMode mode, const Device& viewer,
                                                                    int64_t offset, int count, StoreError* error) {
    const bool own = mode == protocol::ListMode::Own;
    PageKey key{int32_t(mode), count, offset, own ? viewer.accountId : 0};
    const auto channel = channelOf(mode);
    auto kept = [&]() -> std::shared_ptr<const CachedPage> {
        auto cached = m_pages.find(key);
        if (cached && m_validity.unchanged(channel, (*cached)->checked, offset, count, viewer.accountId)) return *cached;
        return nullptr;
    };
    auto served = [&](std::shared_ptr<const CachedPage> cached) {
        if (!cached->served.load(std::memory_order_relaxed)) cached->served.store(true, std::memory_order_relaxed);
        *error = StoreError::None;
        return cached;
    };
    if (m_settings.pageCache == 0) return readPage(key, error);
    followOtherProcesses();
    if (auto cached = kept()) return served(std::move(cached));
    // One thread reads a page that a change made stale; the others asking
    // for it meanwhile wait and take what it read.
    std::unique_lock building(m_pageBuilds[PageKeyHash{}(key) % m_pageBuilds.size()]);
    if (auto cached = kept()) return served(std::move(cached));
    {
        std::lock_guard lock(m_hotMutex);
        auto at = std::find(m_hot.begin(), m_hot.end(), key);
        if (at == m_hot.end()) at = m_hot.insert(m_hot.begin(), key);
        std::rotate(m_hot.begin(), at, at + 1);
        if (m_hot.size() > kHotPages) m_hot.pop_back();
    }
    return readPage(key, error);
}

std::shared_ptr<const ShareService::CachedPage> ShareService::readPage(const PageKey& key, StoreError* error) {
    const auto mode = p::ListMode(key.mode);
    const bool own = mode == protocol::ListMode::Own;
    const Device viewer{key.accountId};
    const int64_t offset = key.offset;
    const int count = key.count;
    // Stamped before the store is read: a change committed meanwhile is
    // recorded later, so what is read now is never kept as newer than it is.
    uint64_t stamp = m_validity.stamp(channelOf(mode)), totalStamp = m_validity.stamp(ListingValidity::Total);
    ListingPage listed = m_store.listPage(mode, viewer, offset, count);
    *error = listed.error;
    if (listed.error != StoreError::None) return nullptr;
    auto built = std::make_shared<CachedPage>();
    built->checked.store(stamp);
    built->total = listed.total;
    for (size_t i = 0; i < listed.designs.size(); ++i) {
        const saveItemInfo& d = listed.designs[i];
        built->designs.push_back({d.infoNo, d.goodCnt, d.dlcnt, fragment(int(i), d)});
    }
    if (m_settings.pageCache > 0) {
        m_pages.put(key, built);
        if (!own) {
            std::lock_guard lock(m_totalMutex);
            m_total = listed.total;
            m_totalChecked.store(totalStamp);
        }
    }
    return built;
}

std::optional<int64_t> ShareService::total(protocol::ListMode mode, const Device& viewer, StoreError* error) {
    *error = StoreError::None;
    // Held while the count is read again, so that after an upload one
    // thread reads it and the others wait for that, instead of all reading.
    std::lock_guard lock(m_totalMutex);
    if (m_total >= 0 && m_validity.unchanged(ListingValidity::Total, m_totalChecked, 0, 1)) return m_total;
    uint64_t stamp = m_validity.stamp(ListingValidity::Total);
    ListingPage counted = m_store.listPage(mode, viewer, 0, 0);
    *error = counted.error;
    if (counted.error != StoreError::None) return std::nullopt;
    m_total = counted.total;
    m_totalChecked.store(stamp);
    return counted.total;
}

std::string ShareService::newIdentity() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1) return {};
    return lowerHex(bytes);
}

Answer ShareService::handle(std::string_view script, std::string_view body, RequestNote* note) {
    // A read is held only from one listing to the next.
    if (script != p::kListScript) endHeldRead();
    if (script == p::kInitScript) return registration(body, note);
    return dataScript(script, body, note);
}

bool ShareService::answersLater(std::string_view script) const {
    return script == p::kUploadScript && m_store.queuesWrites();
}

void ShareService::handleAsync(std::string_view script, std::string_view body, RequestNote note, Reply reply) {
    if (!answersLater(script)) {
        Answer answer = handle(script, body, &note);
        return reply(std::move(answer), std::move(note));
    }
    endHeldRead();
    std::optional<Reply> later(std::move(reply));
    Answer answer;
    try {
        answer = dataScript(script, body, &note, &later);
    } catch (const std::exception& e) {
        // Before the store took the change, so nothing was stored.
        if (!later) throw;
        answer = failed(script, e, &note);
    }
    if (later) (*later)(std::move(answer), std::move(note));
}

Answer ShareService::uploadAnswer(const Device& device, const UploadResult& stored, int64_t now, std::string_view uuid,
                                  RequestNote* note, bool record) {
    if (stored.error != StoreError::None) {
        return refused(stored.error == StoreError::NotFound ? ServerError::UnknownDevice : fromStore(stored.error), now,
                       uuid, note);
    }
    if (record) uploaded(device, stored);
    note->error = ServerError::None;
    JsonWriter out;
    writeFrame(out, ServerError::None, now, uuid, m_settings.chkKey);
    out.member(p::kInfoNo, stored.infoNo);
    return out.finish();
}

bool ShareService::holdUntilGroupEnd(HeldUpload& held) {
    std::lock_guard lock(m_heldMutex);
    if (!m_groupEndAsked) m_groupEndAsked = m_store.afterGroup([this] { groupAnswered(); });
    if (!m_groupEndAsked) return false;
    m_held.push_back(std::move(held));
    return true;
}

void ShareService::groupAnswered() {
    std::vector<HeldUpload> held;
    {
        std::lock_guard lock(m_heldMutex);
        held.swap(m_held);
        m_groupEndAsked = false;
    }
    try {
        std::vector<PageKey> hot;
        {
            std::lock_guard lock(m_hotMutex);
            hot = m_hot;
        }
        // The build locks of those pages are held from before the uploads
        // are recorded until the pages are read again, so a listing that
        // finds one stale meanwhile waits for this read instead of making
        // its own. Taken in one order; a listing takes at most one.
        std::vector<size_t> stripes;
        for (const PageKey& key : hot) stripes.push_back(PageKeyHash{}(key) % m_pageBuilds.size());
        std::sort(stripes.begin(), stripes.end());
        stripes.erase(std::unique(stripes.begin(), stripes.end()), stripes.end());
        std::vector<std::unique_lock<std::mutex>> building;
        for (size_t stripe : stripes) building.emplace_back(m_pageBuilds[stripe]);
        for (const HeldUpload& h : held) uploaded(h.device, h.stored);
        followOtherProcesses();
        for (const PageKey& key : hot) {
            auto cached = m_pages.find(key);
            if (!cached || !(*cached)->served.load(std::memory_order_relaxed)) continue;
            if (m_validity.unchanged(channelOf(p::ListMode(key.mode)), (*cached)->checked, key.offset, key.count,
                                     key.accountId)) {
                continue;
            }
            StoreError error = StoreError::None;
            readPage(key, &error);
        }
    } catch (const std::exception& e) {
        // Whatever of the group was not recorded, no page kept from before
        // it is served again.
        std::fprintf(stderr, "brastel-server: the end of a group of uploads failed: %s\n", e.what());
        m_validity.everything();
    }
    for (HeldUpload& h : held) {
        try {
            h.reply(std::move(h.answer), std::move(h.note));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "brastel-server: an upload's answer failed: %s\n", e.what());
        }
    }
}

Answer ShareService::failed(std::string_view script, const std::exception& e, RequestNote* note) {
    std::fprintf(stderr, "brastel-server: %.*s failed: %s\n", int(script.size()), script.data(), e.what());
    *note = RequestNote{ServerError::Unavailable, {}, 0, note->clientAddress};
    return refusal(ServerError::Unavailable);
}

std::string ShareService::refusal(ServerError error) {
    RequestNote unused;
    return refused(error, m_clock(), "", &unused);
}

std::string ShareService::refused(ServerError error, int64_t now, std::string_view uuid, RequestNote* note) {
    note->error = error;
    JsonWriter out;
    writeFrame(out, error, now, uuid, m_settings.chkKey);
    return out.finish();
}

std::string ShareService::registration(std::string_view body, RequestNote* note) {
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
    if (form.parse(body) != FormError::None) return answer(ServerError::BadForm, 0, "", 0);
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

Answer ShareService::listingAnswer(const FormReader& form, const Device& viewer, std::string_view uuid,
                                        int64_t now, RequestNote* note) {
    auto refuse = [&](ServerError error) { return refused(error, now, uuid, note); };
    auto request = listingRequest(form);
    if (!request) return refuse(ServerError::BadListing);
    const int64_t offset = request->offset;
    const int perPage = request->count;
    const p::ListMode mode = request->mode;
    StoreError pageError = StoreError::None;
    auto listed = this->page(mode, viewer, offset, perPage, &pageError);
    if (!listed) return refuse(fromStore(pageError));
    int64_t total = listed->total;
    if (m_settings.pageCache > 0 && mode != p::ListMode::Own) {
        auto shared = this->total(mode, viewer, &pageError);
        if (!shared) return refuse(fromStore(pageError));
        total = *shared;
    }
    std::vector<int64_t> numbers;
    for (const CachedDesign& d : listed->designs) numbers.push_back(d.infoNo);
    // "chkGood" is this device's own, so it is never part of a cached page.
    std::vector<int64_t> liked;
    if (!numbers.empty()) {
        auto found = likedAmong(viewer, numbers);
        if (!found) return refuse(ServerError::Unavailable);
        liked = std::move(*found);
    }
    Answer answer;
    JsonWriter out = listingHead(now, uuid, m_settings.chkKey, total, listed->designs.size());
    for (size_t i = 0; i < listed->designs.size(); ++i) {
        const CachedDesign& d = listed->designs[i];
        RaisedCounts raised;
        if (m_settings.pageCache > 0) raised = m_raised.find(d.infoNo).value_or(RaisedCounts{});
        writeListed(out, answer, int(i), d.fragment, std::max(d.goodCnt, raised.goodCnt),
                    std::find(liked.begin(), liked.end(), d.infoNo) != liked.end(), std::max(d.dlcnt, raised.dlcnt));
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
    if (m_settings.designTexts > 0) {
        read.known = [this, &kept](int64_t infoNo, size_t place) {
            if (place >= kept.size()) return false;
            auto text = m_fragments.find(infoNo * protocol::kPageItemMax + int64_t(place));
            if (!text) return false;
            kept[place] = std::move(*text);
            return true;
        };
    }
    m_store.readListing(uuid, request->mode, request->offset, request->count, &read);
    read.known = nullptr;
    if (read.error != StoreError::None) {
        return refuse(read.error == StoreError::NotFound ? ServerError::UnknownDevice : ServerError::Unavailable);
    }
    note->accountId = read.accountId;
    if (m_settings.designTexts > 0) {
        // Sent as the kept texts themselves, as the page cache sends them.
        Answer answer;
        JsonWriter out = listingHead(now, uuid, m_settings.chkKey, read.total, read.designs.size());
        for (size_t i = 0; i < read.designs.size(); ++i) {
            const ListedDesign& d = read.designs[i];
            const auto text = d.known ? kept[i] : fragment(int(i), d.infoNo, d.jitemCnt, read.fields(d), read.jewels(d));
            writeListed(out, answer, int(i), text, d.goodCnt, d.liked, d.dlcnt);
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

Answer ShareService::dataScript(std::string_view script, std::string_view body, RequestNote* note,
                                std::optional<Reply>* later) {
    int64_t now = m_clock();
    std::string_view uuid;
    auto refuse = [&](ServerError error) { return refused(error, now, uuid, note); };

    bool listing = script == p::kListScript, upload = script == p::kUploadScript, good = script == p::kGoodScript,
         report = script == p::kReportScript, dl = script == p::kDownloadScript;
    if (!listing && !upload && !good && !report && !dl) return refuse(ServerError::UnknownScript);

    // Reused by every request of this thread: an upload's body, its fields
    // and their slots are some 20 KB, allocated afresh for each otherwise.
    // Nothing read from it outlives this call.
    thread_local FormReader t_form;
    FormReader& form = t_form;
    struct Trim {
        FormReader& form;
        ~Trim() { form.release(kFormKept); }
    } trim{form};
    // An upload's ~1,000 design fields are read into their slots as they come.
    if (form.parse(body, upload ? &uploadFormSchema() : nullptr) != FormError::None) {
        // Answer with the check key of the identity sent, when one was, so
        // the app reads this as a refusal rather than a forged answer.
        for (const FormFieldView& f : form.fields()) {
            if (f.name == p::kUuid) {
                uuid = f.value;
                break;
            }
        }
        return refuse(ServerError::BadForm);
    }
    const std::string_view* uuidText = form.find(p::kUuid);
    const std::string_view* sendtime = form.find(p::kSendtime);
    const std::string_view* chkKey = form.find(p::kChkKey);
    if (!uuidText || !sendtime) return refuse(ServerError::BadForm);
    uuid = *uuidText;
    note->uuidPrefix = uuidText->substr(0, 8);
    if (!parseInt64(*sendtime)) return refuse(ServerError::BadSendtime);
    if (!chkKey || !sameCheckKey(getNetChkKey(*sendtime, uuid, m_settings.chkKey), *chkKey)) {
        return refuse(ServerError::BadCheckKey);
    }
    if (listing && m_settings.pageCache == 0) return listingRead(form, uuid, now, note);
    StoreError storeError = StoreError::None;
    auto device = this->device(std::string(*uuidText), &storeError);
    if (!device) {
        return refuse(storeError == StoreError::NotFound ? ServerError::UnknownDevice : ServerError::Unavailable);
    }
    note->accountId = device->accountId;

    if (listing) return listingAnswer(form, *device, uuid, now, note);

    if (upload) {
        DesignFormResult design = readUploadedDesign(form);
        if (design.error != DesignFormError::None) return refuse(ServerError::BadDesign);
        if (later && *later) {
            // The form views the request's body, which may be gone by the
            // commit: the answer keeps copies.
            auto answerLater = [this, device = *device, now, uuid = std::string(uuid), note = *note,
                                reply = std::move(**later)](const UploadResult& stored) mutable {
                // A stored upload waits for the end of its group, so that the
                // pages it makes stale are read again once for the group.
                const bool hold = m_settings.pageCache > 0 && stored.error == StoreError::None;
                Answer answer;
                try {
                    answer = uploadAnswer(device, stored, now, uuid, &note, !hold);
                } catch (const std::exception& e) {
                    answer = failed(p::kUploadScript, e, &note);
                }
                if (hold) {
                    HeldUpload held{device, stored, std::move(reply), std::move(answer), std::move(note)};
                    if (holdUntilGroupEnd(held)) return;
                    uploaded(device, stored);
                    reply = std::move(held.reply);
                    answer = std::move(held.answer);
                    note = std::move(held.note);
                }
                reply(std::move(answer), std::move(note));
            };
            later->reset();
            m_store.addDesignAsync(*device, design.design, note->clientAddress, now, std::move(answerLater));
            return {};
        }
        return uploadAnswer(*device, m_store.addDesign(*device, design.design, note->clientAddress, now), now, uuid,
                           note);
    }

    const std::string_view* infoText = form.find(p::kInfoNo);
    auto infoNo = parseInt64(infoText ? *infoText : "");
    if (!infoNo) return refuse(ServerError::BadForm);
    ReactionResult result = good     ? m_store.like(*device, *infoNo, note->clientAddress, now)
                            : report ? m_store.report(*device, *infoNo, note->clientAddress, now)
                                     : m_store.download(*device, *infoNo, now);
    if (result.error != StoreError::None) return refuse(fromStore(result.error));
    reacted(*device, *infoNo, good, result);
    note->error = ServerError::None;
    JsonWriter out;
    writeFrame(out, ServerError::None, now, uuid, m_settings.chkKey);
    return out.finish();
}

} // namespace brastel::server
