// The real app against a scripted server that answers three seconds late:
// the busy indicator is drawn above the shared-design browser while it
// waits (the browser once covered it, so a slow server looked broken), and
// two likes 0.2 s apart each send their own design's "infoNo" (both once
// sent the second one's).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/app_fixture.h"
#include "core/settings.h"
#include "net_test_support.h"
#include "scripted_server.h"
#include "shared/net_state.h"

namespace brastel::testing {
namespace {

constexpr const char* kDevice = "device-7";
constexpr int kLateMs = 3000;

class SlowServer : public HeadlessApp {
protected:
    // The place of each named view in the drawing order of a views dump.
    static size_t drawIndexOf(const nlohmann::json& dump, const std::string& name) {
        const auto& views = dump["views"];
        for (size_t i = 0; i < views.size(); ++i)
            if (views[i].value("name", "") == name) return i;
        return size_t(-1);
    }
    ScriptedServer server;
};

TEST_F(SlowServer, TheBusyIndicatorShowsAboveTheBrowserAndEachLikeSendsItsDesign) {
    launch();
    run({"wait 0.3", "tap onStart", "wait 0.3"});
    dismissLoginBonus();
    // A registered device of a server of this version.
    appSettings().DATA_HOSTURL = server.url();
    NetState::g_uuid = kDevice;
    NetState::g_registrationAnswered = true;
    NetState::DATA_versionChk_server = std::string(NetState::DATA_versionChk);
    const std::vector<saveItemInfo> page = {sampleDesign(1, 0), sampleDesign(2, 0)};
    ScriptedServer::Reply late;
    late.body = listingAnswer(kDevice, page, 2).dump();
    late.delayMs = kLateMs;
    server.reply(late);

    run({"tap m_networkBtn", "wait 0.4"}); // the listing is on its way
    const nlohmann::json waiting = nlohmann::json::parse(driver->viewsJson());
    run({"expect-shown m_indecator"});
    EXPECT_GT(drawIndexOf(waiting, "m_indecator"), drawIndexOf(waiting, "obj_networkPanel"))
        << "the indicator is drawn after (above) the browser";
    run({"wait-requests 15", "wait 0.1", "expect-shown obj_networkPanel/cell_1", "expect-hidden m_indecator"});

    run({"tap obj_networkPanel/cell_0/m_goodBtn", "wait 0.2", "tap obj_networkPanel/cell_1/m_goodBtn", "wait 0.6",
         "wait-requests 15"});
    const std::vector<std::string> bodies = server.requests();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_NE(bodies[1].find("infoNo=" + std::to_string(page[0].infoNo)), std::string::npos) << bodies[1];
    EXPECT_NE(bodies[2].find("infoNo=" + std::to_string(page[1].infoNo)), std::string::npos) << bodies[2];
}

} // namespace
} // namespace brastel::testing
