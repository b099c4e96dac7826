// The scripts without HTTP: a real store (an SQLite file in a test folder,
// or a database of the test cluster in the PostgreSQL build) and a
// ShareService over it, spoken to with the app's forms, with the client
// address the front would pass.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>

#include "server/share_service.h"
#include "server/store_factory.h"
#include "test_database.h"
#include "test_dir.h"
#include "wire/check_key.h"
#include "wire/design_form.h"
#include "wire/form.h"

namespace brastel::server::test {

// Runs the share service in-process against a store in a fresh test directory, so a test can send
// forms and look at the JSON that comes back. Request helpers build a form, encode it, hand it to
// a service with a client address in the note, and parse the answer. Requests that name a device
// start from a frame signed with the key below. Services built here share one clock, which moves
// only when a test moves it, and a store must outlive the services made over it.
inline constexpr const char* kServiceKey = "Kp4Vw9Rt2Xz7Lm3Q";

// A test may change the address and keep the uuid, to act as one device from several places.
struct Phone {
    std::string uuid;
    std::string address = "192.0.2.1";
};

class ServiceFixture : public ::testing::Test {
public:
    void SetUp() override {
        BRASTEL_REQUIRE_STORE();
        open({});
    }
    // The service refers to the store, so it goes first; both are gone before their directory is
    // deleted. The path stays set, so a test that wants an empty store clears it before opening
    // again.
    void TearDown() override {
        m_service.reset();
        m_store.reset();
        std::filesystem::remove_all(m_dir);
    }

    // Reopening keeps the directory and database name, so a test can change limits over the same
    // data.
    void open(const StoreLimits& limits, size_t pageCache = 4096) {
        m_service.reset();
        m_store.reset();
        if (m_dir.empty()) {
            m_dir = freshTestDir("service");
            m_db = testDatabase(m_dir);
        }
        std::string error;
        m_store = openStore(m_db, limits, 8, &error);
        ASSERT_TRUE(m_store) << error;
        m_service = serviceOn(*m_store, pageCache);
    }
    // The clock reads this fixture's time, so the service must not outlive the fixture.
    std::unique_ptr<ShareService> serviceOn(DesignStore& store, size_t pageCache, size_t designTexts = 4096) {
        return std::make_unique<ShareService>(store, ServiceSettings{kServiceKey, "var.1", pageCache, designTexts},
                                              [this] { return m_now.load(); });
    }
    const std::string& dbPath() const { return m_db; }

    nlohmann::json call(ShareService& service, std::string_view script, const Form& form, const std::string& address) {
        RequestNote note;
        note.clientAddress = address;
        // Text that is not JSON gives a discarded value here instead of an exception.
        return nlohmann::json::parse(service.handle(script, encodeForm(form), &note).text(), nullptr, false);
    }
    nlohmann::json call(std::string_view script, const Form& form, const std::string& address) {
        return call(*m_service, script, form, address);
    }
    // As the front calls an upload: answered later, perhaps on the writer's
    // thread; waits for the answer (null after ten seconds without one).
    nlohmann::json callLater(ShareService& service, std::string_view script, const Form& form,
                             const std::string& address) {
        RequestNote note;
        note.clientAddress = address;
        // Shared with the callback, so an answer that comes after the wait has ended still has a
        // promise to set.
        auto answered = std::make_shared<std::promise<std::string>>();
        std::future<std::string> answer = answered->get_future();
        service.handleAsync(script, encodeForm(form), note,
                            [answered](Answer a, RequestNote) { answered->set_value(std::string(a.text())); });
        if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return nullptr;
        return nlohmann::json::parse(answer.get(), nullptr, false);
    }

    static Form frame(const std::string& uuid) {
        // The key is computed from the same "77" that is sent as sendtime; change both together.
        return {{"uuid", uuid}, {"chkKey", getNetChkKey("77", uuid, kServiceKey)}, {"sendtime", "77"}};
    }

    // A new device; "" when the registration was refused.
    Phone registerFrom(const std::string& address) {
        nlohmann::json a = call(protocol::kInitScript, {{"uuid", ""}, {"osInfo", "t"}, {"sendtime", "1"}, {"OS", "20"}},
                                address);
        return {a.value("uuid", ""), address};
    }

    // Seed 10 with 3 jewels gives a red of 10 and item IDs 10, 11 and 12, so different seeds make
    // different designs.
    nlohmann::json upload(const Phone& p, int seed, int jewels = 1, bool later = false) {
        saveItemInfo design;
        design.bodyColor_r = seed;
        auto array = std::make_shared<JewelArray>();
        for (int j = 0; j < jewels; ++j) (*array)[size_t(j)].itemID = seed + j;
        design.jitemCnt = jewels;
        design.structJewelArr = array;
        Form form = frame(p.uuid);
        appendUploadFields(form, design);
        if (later) return callLater(*m_service, protocol::kUploadScript, form, p.address);
        return call(protocol::kUploadScript, form, p.address);
    }
    nlohmann::json uploadLater(const Phone& p, int seed) { return upload(p, seed, 1, true); }
    // Uploads, then moves the clock past the interval; the new infoNo.
    int64_t uploadOk(const Phone& p, int seed) {
        nlohmann::json a = upload(p, seed);
        // An answer without the field counts as a failure, because the default is 1.
        EXPECT_EQ(a.value("errorstatus", 1), 0) << a.dump();
        m_now += 3600;
        return a.value("infoNo", int64_t(0));
    }
    nlohmann::json react(std::string_view script, const Phone& p, int64_t infoNo) {
        Form form = frame(p.uuid);
        form.push_back({"infoNo", std::to_string(infoNo)});
        return call(script, form, p.address);
    }
    nlohmann::json list(ShareService& service, const Phone& p, int mode, int page, int perPage = 4) {
        Form form = frame(p.uuid);
        form.insert(form.end(), {{"PAGEITEMCNT", std::to_string(perPage)},
                                 {"pageCnt", std::to_string(page)},
                                 {"selectMode", std::to_string(mode)}});
        return call(service, protocol::kListScript, form, p.address);
    }
    nlohmann::json list(const Phone& p, int mode, int page, int perPage = 4) {
        return list(*m_service, p, mode, page, perPage);
    }
    static std::vector<int64_t> numbers(const nlohmann::json& page) {
        // A count of 3 reads infoNo0 to infoNo2 in page order; no count gives an empty list.
        std::vector<int64_t> out;
        for (int i = 0; i < page.value("getswCnt", 0); ++i) out.push_back(page["infoNo" + std::to_string(i)]);
        return out;
    }

    std::filesystem::path m_dir;
    // Seconds, atomic because a service may read it on another thread.
    std::atomic<int64_t> m_now{1700000000};
    std::string m_db;
    std::unique_ptr<DesignStore> m_store;
    // Declared last, so it is destroyed before the store and clock it uses.
    std::unique_ptr<ShareService> m_service;
};

} // namespace brastel::server::test
