// A store that passes every call to a real one: the base of the test stores
// that count or hold back some of the calls on their way through.
#pragma once

#include "server/design_store.h"

namespace brastel::server::test {

// A derived store overrides just the calls it watches and reaches the real store through the base
// version of the method. Calls the inner store makes on itself do not come back through this
// class, so an override sees only what was called on the wrapper. A virtual added to DesignStore
// with a default body needs a forward here as well, or the wrapper would answer with that default
// instead of asking the inner store.
class ForwardingStore : public DesignStore {
public:
    // The inner store is borrowed, not owned, and must outlive this object.
    explicit ForwardingStore(DesignStore& inner) : m_inner(inner) {}
    std::optional<Device> findDevice(std::string_view uuid, StoreError* error) override {
        return m_inner.findDevice(uuid, error);
    }
    std::optional<Device> addDevice(std::string_view uuid, std::string_view osInfo, std::string_view os,
                                    std::string_view address, int64_t now, StoreError* error) override {
        return m_inner.addDevice(uuid, osInfo, os, address, now, error);
    }
    UploadResult addDesign(const Device& d, const saveItemInfo& design, std::string_view address, int64_t now) override {
        return m_inner.addDesign(d, design, address, now);
    }
    // A separate path from addDesign: a store that counts or delays uploads has to override both.
    // The callback is handed on untouched, so an override that wants to see the result must wrap
    // done before forwarding it.
    void addDesignAsync(const Device& d, const saveItemInfo& design, std::string_view address, int64_t now,
                        std::function<void(UploadResult)> done) override {
        m_inner.addDesignAsync(d, design, address, now, std::move(done));
    }
    bool queuesWrites() const override { return m_inner.queuesWrites(); }
    bool afterGroup(std::function<void()> fn) override { return m_inner.afterGroup(std::move(fn)); }
    ListingPage listPage(protocol::ListMode mode, const Device& viewer, int64_t offset, int count) override {
        return m_inner.listPage(mode, viewer, offset, count);
    }
    // The result arrives through out, filled by the inner store. An override of findDevice or
    // listPage is not consulted on this path, so listings read this way have to be intercepted
    // here.
    void readListing(std::string_view uuid, protocol::ListMode mode, int64_t offset, int count,
                     ListingRead* out) override {
        m_inner.readListing(uuid, mode, offset, count, out);
    }
    void endHeldRead() override { m_inner.endHeldRead(); }
    ReactionResult like(const Device& d, int64_t infoNo, std::string_view address, int64_t now) override {
        return m_inner.like(d, infoNo, address, now);
    }
    ReactionResult download(const Device& d, int64_t infoNo, int64_t now) override {
        return m_inner.download(d, infoNo, now);
    }
    ReactionResult report(const Device& d, int64_t infoNo, std::string_view address, int64_t now) override {
        return m_inner.report(d, infoNo, address, now);
    }
    std::optional<std::vector<int64_t>> likedAmong(const Device& d, std::span<const int64_t> infoNos) override {
        return m_inner.likedAmong(d, infoNos);
    }
    std::optional<std::vector<int64_t>> likesOf(const Device& d) override { return m_inner.likesOf(d); }
    uint64_t changesFromElsewhere() const override { return m_inner.changesFromElsewhere(); }
    FoundDesign findDesign(int64_t infoNo) override { return m_inner.findDesign(infoNo); }
    std::optional<std::vector<HiddenDesign>> moderationQueue() override { return m_inner.moderationQueue(); }
    StoreError restore(int64_t infoNo) override { return m_inner.restore(infoNo); }
    StoreError remove(int64_t infoNo) override { return m_inner.remove(infoNo); }

private:
    DesignStore& m_inner;
};

} // namespace brastel::server::test
