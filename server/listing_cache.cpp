#include "server/listing_cache.h"

#include <algorithm>
#include <string>

#include "platform/log.h"

#include "server/metrics.h"

namespace brastel::server {

namespace p = brastel::protocol;

namespace {

ListingValidity::Channel channelOf(p::ListMode mode) { return ListingValidity::Channel(int(mode)); }

} // namespace

ListingCache::ListingCache(DesignStore& store, DesignTexts& texts, size_t pages)
    : m_store(store), m_texts(texts), m_pages(std::max<size_t>(pages, 1)) {}

ListingCache::Listing ListingCache::listing(p::ListMode mode, const Device& viewer, int64_t offset, int count,
                                            Reach reach) {
    Listing out;
    auto missing = [&] {
        out.needsStore = out.error == StoreError::None;
        if (out.error == StoreError::None) out.error = StoreError::Unavailable;
        return out;
    };
    auto listed = page(mode, viewer, offset, count, reach, &out.error);
    if (!listed) return missing();
    out.total = listed->total;
    if (mode != p::ListMode::Own) {
        auto shared = total(mode, viewer, reach, &out.error);
        if (!shared) return missing();
        out.total = *shared;
    }
    std::vector<int64_t> numbers;
    for (const CachedDesign& d : listed->designs) numbers.push_back(d.infoNo);
    // "chkGood" is the viewer's own, so it is never part of a kept page.
    std::vector<int64_t> liked;
    if (!numbers.empty()) {
        auto found = likedAmong(viewer, numbers, reach, &out.error);
        if (!found) return missing();
        liked = std::move(*found);
    }
    out.designs.reserve(listed->designs.size());
    for (const CachedDesign& d : listed->designs) {
        const RaisedCounts raised = m_raised.find(d.infoNo).value_or(RaisedCounts{});
        out.designs.push_back({d.infoNo, std::max(d.goodCnt, raised.goodCnt), std::max(d.dlcnt, raised.dlcnt),
                               std::find(liked.begin(), liked.end(), d.infoNo) != liked.end(), d.text});
    }
    return out;
}

std::optional<std::vector<int64_t>> ListingCache::likedAmong(const Device& device, const std::vector<int64_t>& numbers,
                                                            Reach reach, StoreError* error) {
    *error = StoreError::None;
    std::shared_ptr<const CachedLikes> likes;
    if (auto cached = m_likes.find(device.accountId); cached && (*cached)->complete) likes = *cached;
    if (!likes) {
        if (reach == Reach::MemoryOnly) return std::nullopt;
        uint64_t start = m_likeClock.load(std::memory_order_acquire);
        auto all = m_store.likesOf(device);
        if (!all) {
            *error = StoreError::Unavailable;
            return std::nullopt;
        }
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

void ListingCache::uploaded(const Device& device, const UploadResult& stored) {
    using C = ListingValidity;
    m_validity.moved(C::Newest, {0, kListingEnd});
    m_validity.moved(C::Liked, stored.likedShift);
    m_validity.moved(C::Downloaded, stored.downloadedShift);
    m_validity.moved(C::Own, {}, device.accountId);
    m_validity.moved(C::Total, {0, kListingEnd});
}

void ListingCache::reacted(const Device& device, int64_t infoNo, Reaction reaction, const ReactionResult& result) {
    if (!result.counted) return;
    if (result.hidden) {
        // Out of every order and its owner's own list: rare enough to start over.
        m_validity.everything();
        return;
    }
    // A report that hid nothing changed nothing a listing shows.
    if (reaction == Reaction::Report) return;
    const bool like = reaction == Reaction::Like;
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

void ListingCache::forgetEverything() {
    // The raised counts go first: a page read after the pages are dropped
    // sees every count committed before, and later ones land here again.
    m_raised.clear();
    m_raisedEntries.store(0, std::memory_order_relaxed);
    m_likes.clear();
    m_validity.everything();
}

void ListingCache::followOtherProcesses() {
    uint64_t elsewhere = m_store.changesFromElsewhere();
    if (elsewhere == m_seenElsewhere.load(std::memory_order_acquire)) return;
    m_seenElsewhere.store(elsewhere, std::memory_order_release);
    forgetEverything();
}

std::shared_ptr<const ListingCache::CachedPage> ListingCache::page(p::ListMode mode, const Device& viewer,
                                                                    int64_t offset, int count, Reach reach,
                                                                    StoreError* error) {
    const bool own = mode == p::ListMode::Own;
    PageKey key{int32_t(mode), count, offset, own ? viewer.accountId : 0};
    const auto channel = channelOf(mode);
    auto kept = [&]() -> std::shared_ptr<const CachedPage> {
        auto cached = m_pages.find(key);
        if (cached && m_validity.unchanged(channel, (*cached)->checked, offset, count, viewer.accountId)) return *cached;
        return nullptr;
    };
    auto served = [&](std::shared_ptr<const CachedPage> cached) {
        if (!cached->served.load(std::memory_order_relaxed)) cached->served.store(true, std::memory_order_relaxed);
        metrics().pageCacheHits.add();
        *error = StoreError::None;
        return cached;
    };
    followOtherProcesses();
    if (auto cached = kept()) return served(std::move(cached));
    *error = StoreError::None;
    if (reach == Reach::MemoryOnly) return nullptr;
    // One thread reads a page that a change made stale; the others asking
    // for it meanwhile wait and take what it read.
    std::unique_lock building(buildLock(key));
    if (auto cached = kept()) return served(std::move(cached));
    {
        std::lock_guard lock(m_hotMutex);
        auto at = std::find(m_hot.begin(), m_hot.end(), key);
        if (at == m_hot.end()) at = m_hot.insert(m_hot.begin(), key);
        std::rotate(m_hot.begin(), at, at + 1);
        if (m_hot.size() > kHotPages) m_hot.pop_back();
    }
    metrics().pageCacheMisses.add();
    return readPage(key, error);
}

std::shared_ptr<const ListingCache::CachedPage> ListingCache::readPage(const PageKey& key, StoreError* error) {
    const auto mode = p::ListMode(key.mode);
    // Stamped before the store is read: a change committed meanwhile is
    // recorded later, so what is read now is never kept as newer than it is.
    uint64_t stamp = m_validity.stamp(channelOf(mode)), totalStamp = m_validity.stamp(ListingValidity::Total);
    ListingPage listed = m_store.listPage(mode, Device{key.accountId}, key.offset, key.count);
    *error = listed.error;
    if (listed.error != StoreError::None) return nullptr;
    auto built = std::make_shared<CachedPage>();
    built->checked.store(stamp);
    built->total = listed.total;
    for (size_t i = 0; i < listed.designs.size(); ++i) {
        const saveItemInfo& d = listed.designs[i];
        built->designs.push_back({d.infoNo, d.goodCnt, d.dlcnt, m_texts.text(int(i), d)});
    }
    m_pages.put(key, built);
    if (mode != p::ListMode::Own) {
        std::lock_guard lock(m_totalMutex);
        m_total = listed.total;
        m_totalChecked.store(totalStamp);
    }
    return built;
}

std::optional<int64_t> ListingCache::total(p::ListMode mode, const Device& viewer, Reach reach, StoreError* error) {
    *error = StoreError::None;
    // Held while the count is read again, so that after an upload one
    // thread reads it and the others wait for that, instead of all reading;
    // in memory only, a thread reading it means the count is not kept.
    std::unique_lock lock(m_totalMutex, std::defer_lock);
    if (reach == Reach::MemoryOnly) {
        if (!lock.try_lock()) return std::nullopt;
    } else {
        lock.lock();
    }
    if (m_total >= 0 && m_validity.unchanged(ListingValidity::Total, m_totalChecked, 0, 1)) return m_total;
    if (reach == Reach::MemoryOnly) return std::nullopt;
    uint64_t stamp = m_validity.stamp(ListingValidity::Total);
    ListingPage counted = m_store.listPage(mode, viewer, 0, 0);
    *error = counted.error;
    if (counted.error != StoreError::None) return std::nullopt;
    m_total = counted.total;
    m_totalChecked.store(stamp);
    return counted.total;
}

void ListingCache::recordGroup(const std::function<void()>& record) {
    std::vector<PageKey> hot;
    {
        std::lock_guard lock(m_hotMutex);
        hot = m_hot;
    }
    // The build locks are held from before the changes are recorded until
    // the pages are read again. Taken in one order; a listing takes at most
    // one, so the two never wait on each other in a circle.
    std::vector<std::mutex*> locks;
    for (const PageKey& key : hot) locks.push_back(&buildLock(key));
    std::sort(locks.begin(), locks.end());
    locks.erase(std::unique(locks.begin(), locks.end()), locks.end());
    std::vector<std::unique_lock<std::mutex>> building;
    for (std::mutex* lock : locks) building.emplace_back(*lock);
    record();
    followOtherProcesses();
    for (const PageKey& key : hot) {
        auto cached = m_pages.find(key);
        if (!cached || !(*cached)->served.load(std::memory_order_relaxed)) continue;
        if (m_validity.unchanged(channelOf(p::ListMode(key.mode)), (*cached)->checked, key.offset, key.count,
                                 key.accountId)) {
            continue;
        }
        StoreError error = StoreError::None;
        // A page that cannot be read now stays stale, never served: the
        // next listing that asks for it reads it itself.
        if (!readPage(key, &error)) {
            logWarning("listing cache: a page could not be read again after a group of uploads (" +
                       std::string(to_string(error)) + "); the next listing of it reads it");
        }
    }
}

} // namespace brastel::server
