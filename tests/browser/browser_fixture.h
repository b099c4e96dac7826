// Shared set-up of the browser tests: a temporary data directory with an
// initialised store, artwork that always resolves, distinct designs to save,
// and a way to make the next write of the save files fail.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/settings.h"
#include "platform/services.h"
#include "platform/ui/sprite.h"
#include "platform/ui/view.h"
#include "storage/save_data.h"
#include "wire/save_item_info.h"

namespace brastel::browser_test {

// A design unlike the one of any other variant: every armour slot, layer and
// face part takes another catalogue entry and another colour, and it carries
// `jewels` jewels. Built through the live design, which is reset afterwards.
saveItemInfo designRecord(int variant, int jewels = 0);

// Makes every write into `dir` fail until restored: a read-only directory
// for an ordinary user, and for root, whom permissions do not stop, a plain
// file put where the directory was.
class WriteBlocker {
public:
    explicit WriteBlocker(std::filesystem::path dir);
    ~WriteBlocker();
    WriteBlocker(const WriteBlocker&) = delete;
    WriteBlocker& operator=(const WriteBlocker&) = delete;

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_aside;
    bool m_asRoot;
};

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the saved list by `count` distinct designs and writes them.
    void saveDesigns(int count, int jewels = 0);
    // The list as the files hold it, read back as a restarted app would.
    std::vector<saveItemInfo> listOnDisk();

    std::filesystem::path m_root;
    std::unique_ptr<ScopedServices> m_services;
    ui::FakeSpriteLoader m_sprites;
};

} // namespace brastel::browser_test
