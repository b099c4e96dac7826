// What the network tests share: a scheduler with the real HTTP client in a
// temp data directory, frames run in real time until a task is done (bounded),
// and answers built the way the server writes them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/scene.h"
#include "core/settings.h"
#include "net/curl_http_client.h"
#include "net/util_net.h"
#include "platform/services.h"
#include "wire/check_key.h"
#include "wire/design_form.h"

namespace brastel::testing {

class NetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("brastel-net-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        util_Net::resetState();
        services = std::make_unique<ScopedServices>(dir);
        http = std::make_unique<CurlHttpClient>(scheduler);
        context.scheduler = &scheduler;
        context.clock = &services->clock();
        context.services = &brastel::services();
        context.http = http.get();
        savedSettings = appSettings();
    }
    void TearDown() override {
        http.reset();
        services.reset();
        appSettings() = savedSettings;
        util_Net::resetState();
        std::filesystem::remove_all(dir);
    }

    // Runs frames until `done` holds, for at most `seconds` of real time.
    template <class Done>
    bool runUntil(Done done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            scheduler.beginFrame(scheduler.now() + 1.0 / 60);
            scheduler.runDue();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The registration task run to its end; its (status, code).
    std::optional<std::pair<int64_t, int32_t>> registerDevice() {
        std::optional<std::pair<int64_t, int32_t>> result;
        scheduler.start(scheduler.forever(),
                        util_Net::PostUUData(context, [&result](int64_t s, int32_t c) { result = {s, c}; }));
        runUntil([&] { return result.has_value(); });
        return result;
    }

    HttpResponse post(HttpRequest request) {
        std::optional<HttpResponse> out;
        auto task = [](HttpClient& client, HttpRequest r, std::optional<HttpResponse>& o) -> ui::Task {
            o = co_await client.post(std::move(r));
        };
        scheduler.start(scheduler.forever(), task(*http, std::move(request), out));
        runUntil([&] { return out.has_value(); });
        return out.value_or(HttpResponse{});
    }

    std::filesystem::path dir;
    ui::Scheduler scheduler;
    std::unique_ptr<ScopedServices> services;
    std::unique_ptr<CurlHttpClient> http;
    SceneContext context;
    AppSettings savedSettings;
};

// A registration answer with every key, as a good server sends it.
inline nlohmann::json goodRegistration(const std::string& uuid = "device-7") {
    return {{"retstatus", 1}, {"errorstatus", 0}, {"isInitApp", 1},
            {"versionChk", "var.1"}, {"uuid", uuid}, {"accountID", 7}};
}

// The frame of a data answer, signed for `uuid` with the default key.
inline nlohmann::json signedAnswer(const std::string& uuid, int64_t sendtime = 1700000123) {
    return {{"errorstatus", 0},
            {"errorstatusSub", 0},
            {"sendtime", sendtime},
            {"chkKey", getNetChkKey(std::to_string(sendtime), uuid, AppSettings::defaults().DATA_CHKKEY)}};
}

// A design whose fields and jewels all differ.
inline saveItemInfo sampleDesign(int seed, int jewels) {
    saveItemInfo d;
    int n = 0;
    for (const RecordField& f : recordFields()) d.*f.member = (n++ * 7919 + seed * 31) % 200001 - 100000;
    auto array = std::make_shared<JewelArray>();
    for (int j = 0; j < jewels; ++j) {
        int k = 0;
        for (const JewelField& f : jewelFields()) (*array)[size_t(j)].*f.member = seed * 1000 + j * 20 + k++;
    }
    d.jitemCnt = jewels;
    d.structJewelArr = array;
    d.infoNo = 5000000000LL + seed; // past 32 bits on purpose
    d.goodCnt = seed;
    d.dlcnt = seed * 2;
    return d;
}

// A listing answer holding `designs`, signed for `uuid`.
inline nlohmann::json listingAnswer(const std::string& uuid, const std::vector<saveItemInfo>& designs, int ttl) {
    nlohmann::json j = signedAnswer(uuid);
    j["ttlSWCnt"] = ttl;
    j["getswCnt"] = designs.size();
    const ListingKeys& keys = ListingKeys::get();
    for (int i = 0; i < int(designs.size()); ++i) {
        const saveItemInfo& d = designs[size_t(i)];
        j[std::string(keys.infoNo(i))] = d.infoNo;
        auto fields = recordFields();
        for (size_t f = 0; f < fields.size(); ++f) j[std::string(keys.field(i, f))] = d.*fields[f].member;
        j[std::string(keys.goodCnt(i))] = d.goodCnt;
        j[std::string(keys.chkGood(i))] = d.chkGood;
        j[std::string(keys.dlcnt(i))] = d.dlcnt;
        j[std::string(keys.jitemCnt(i))] = d.jitemCnt;
        auto jf = jewelFields();
        for (int k = 0; k < d.jitemCnt; ++k)
            for (size_t f = 0; f < jf.size(); ++f)
                j[std::string(keys.jewel(i, f, k))] = (*d.structJewelArr)[size_t(k)].*jf[f].member;
    }
    return j;
}

} // namespace brastel::testing
