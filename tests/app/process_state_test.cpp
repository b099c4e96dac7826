// A reset of the process-wide state leaves nothing of a session behind:
// after a session that changed every holder of the process-state table, the
// reset dumps as this process did before any test ran, and the holders the
// dump leaves out are empty again. (The jewel counter was once dumped but
// never reset, so a second session numbered its jewels on.)
#include "app_fixture.h"

#include <nlohmann/json.hpp>

#include "editor/design_history.h"
#include "editor/go_main.h"

namespace brastel::testing {
namespace {

// The dump of this test process before anything ran in it: what a fresh
// process dumps.
nlohmann::json& freshDump() {
    static nlohmann::json dump;
    return dump;
}

class FreshProcess : public ::testing::Environment {
public:
    void SetUp() override { freshDump() = dumpProcessState(); }
};
[[maybe_unused]] ::testing::Environment* const kFreshProcess =
    ::testing::AddGlobalTestEnvironment(new FreshProcess);

// The names whose values differ between two dumps.
std::vector<std::string> differingNames(const nlohmann::json& a, const nlohmann::json& b) {
    std::vector<std::string> names;
    for (const auto& [key, value] : a.items())
        if (!b.contains(key) || b[key] != value) names.push_back(key);
    for (const auto& [key, value] : b.items())
        if (!a.contains(key)) names.push_back(key);
    return names;
}

using ProcessState = HeadlessApp;

TEST_F(ProcessState, AResetAfterASessionDumpsAsAFreshProcess) {
    launch();
    std::vector<const char*> lines = {"wait 0.5", "tap onStart", "wait 0.5", "tap obj_loginBonusPanel/hidePanl",
                                      "tap m_saveBtn", "tap doSave"};
    for (int i = 0; i < 18; ++i) lines.push_back("tap m_nextBtn"); // to the jewels, the walk's last slot
    for (const char* l : {"tap item_100000", "tap item_100000", "tap onUndo", "tap m_bodyColBtn", "wait 0.2",
                          "expect-scene S_Face"})
        lines.push_back(l);
    for (const char* l : lines) {
        const auto r = driver->run(l);
        ASSERT_EQ(r.status, HeadlessDriver::Status::Ok) << l << ": " << r.message;
    }

    // While the app still runs (it installs the device registration), the
    // session has reached every holder: each of these names differs from a
    // fresh process's, so the reset below is seen to put each one back.
    const nlohmann::json session = dumpProcessState();
    const std::vector<std::string> changed = differingNames(session, freshDump());
    for (const char* name : {"g_saveItemInfoArr_count", "util_SaveData", "g_loginBonus_cnt", "util_loginBonus",
                             "g_listJewel", "m_addItemID"})
        EXPECT_NE(std::find(changed.begin(), changed.end(), name), changed.end())
            << name << " did not change in the session: " << session[name];
    // The holders the dump leaves out.
    ASSERT_GT(editor::DesignHistory::instance().redoCount(), 0u);
    ASSERT_TRUE(go_Main::g_faceReturn);
    ASSERT_TRUE(DeviceRegistration::current().installed());

    // No frame runs after this: the scene left on screen never sees the reset.
    resetProcessState();
    const nlohmann::json reset = dumpProcessState();
    for (const std::string& name : differingNames(reset, freshDump()))
        ADD_FAILURE() << name << " after the reset: " << reset[name] << ", in a fresh process: " << freshDump()[name];
    EXPECT_EQ(editor::DesignHistory::instance().undoCount(), 0u);
    EXPECT_EQ(editor::DesignHistory::instance().redoCount(), 0u);
    EXPECT_FALSE(go_Main::g_faceReturn);
    EXPECT_FALSE(DeviceRegistration::current().installed());
}

} // namespace
} // namespace brastel::testing
