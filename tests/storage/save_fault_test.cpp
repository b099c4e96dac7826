// The store under fault injection: every system call of a store operation is
// made to fail in turn, and the process is killed after each call in turn,
// over many random stores. Whatever happens, no design the store acknowledged
// is lost, the store always loads, and every file set aside is reported.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <unistd.h>

#include "storage/record_check.h"
#include "storage/save_data.h"
#include "store_test_support.h"

using namespace store_test;

namespace {

enum class Call { Open, Write, Fsync, Close, Rename, Unlink, Link, SyncDirectory, Count };
constexpr std::array<const char*, size_t(Call::Count)> kCallNames = {
    "open", "write", "fsync", "close", "rename", "unlink", "link", "directory sync"};

// Passes calls through, fails one of them, or lets nothing happen after one
// (a kill: the files stay as that call left them). Syncs are counted but not
// performed: a kill loses nothing the kernel already has, and the run stays fast.
class FaultyCalls : public FileCalls {
public:
    enum class Mode { Pass, FailOne, KillAfter };

    void arm(Mode mode, int at) {
        std::lock_guard lock(m_mutex);
        m_mode = mode;
        m_at = at;
        m_count = 0;
        m_hit.reset();
    }
    int count() const {
        std::lock_guard lock(m_mutex);
        return m_count;
    }
    // The kind of call that failed or was the last before the kill, if reached.
    std::optional<Call> hit() const {
        std::lock_guard lock(m_mutex);
        return m_hit;
    }

    int open(const char* path, int flags, mode_t mode) override {
        return step(Call::Open) ? ::open(path, flags, mode) : failed();
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        return step(Call::Write) ? ::write(fd, data, size) : failed();
    }
    int fsync(int) override { return step(Call::Fsync) ? 0 : failed(); }
    int close(int fd) override {
        // The descriptor goes either way, as it would with a dying process.
        const bool ok = step(Call::Close);
        ::close(fd);
        return ok ? 0 : failed();
    }
    int rename(const char* from, const char* to) override {
        return step(Call::Rename) ? ::rename(from, to) : failed();
    }
    int unlink(const char* path) override { return step(Call::Unlink) ? ::unlink(path) : failed(); }
    int link(const char* from, const char* to) override { return step(Call::Link) ? ::link(from, to) : failed(); }
    int syncDirectory(const char*) override { return step(Call::SyncDirectory) ? 0 : failed(); }

private:
    static int failed() {
        errno = EIO;
        return -1;
    }
    bool step(Call call) {
        std::lock_guard lock(m_mutex);
        const int index = m_count++;
        switch (m_mode) {
        case Mode::Pass: return true;
        case Mode::FailOne:
            if (index != m_at) return true;
            m_hit = call;
            return false;
        case Mode::KillAfter:
            if (index == m_at) m_hit = call;
            return index <= m_at;
        }
        return true;
    }

    mutable std::mutex m_mutex;
    Mode m_mode = Mode::Pass;
    int m_at = 0;
    int m_count = 0;
    std::optional<Call> m_hit;
};

saveItemInfo randomDesign(std::mt19937& rng) {
    saveItemInfo rec;
    for (const RecordField& f : recordFields()) rec.*f.member = int32_t(rng() % 2000001) - 1000000;
    const int jewels = int(rng() % 4);
    auto arr = std::make_shared<JewelArray>();
    for (int j = 0; j < jewels; ++j) {
        for (const JewelField& f : jewelFields()) (*arr)[size_t(j)].*f.member = int32_t(rng() % 200001);
        (*arr)[size_t(j)].itemID = 100000 + int32_t(rng() % 93);
    }
    rec.jitemCnt = jewels;
    rec.structJewelArr = arr;
    // In range, as every loaded record is.
    checkRecord(rec);
    return rec;
}

bool sameList(const std::vector<saveItemInfo>& a, const std::vector<saveItemInfo>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].sameDesign(b[i])) return false;
    }
    return true;
}

enum class Op { Save, Delete, Restore, FirstStart, LostPreferences };

struct Figures {
    int stores = 0, cases = 0, kills = 0, faults = 0, reportedFailures = 0;
    int loadedBefore = 0, loadedAfter = 0, setAsideReported = 0, lost = 0, unloadable = 0, untold = 0;
    std::map<Call, int> faultsByCall, killsByCall;
};

class SaveFaults : public StoreTest, public ::testing::WithParamInterface<int> {
protected:
    using Files = std::map<std::string, std::string>;

    // Tens of thousands of small file operations: in memory where there is
    // a memory file system, which is what a kill leaves anyway.
    fs::path baseDir() const override {
        std::error_code ec;
        return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : StoreTest::baseDir();
    }

    Files snapshot() const {
        Files files;
        for (const auto& e : fs::directory_iterator(m_root)) {
            files[e.path().filename().string()] = readFile(e.path());
        }
        return files;
    }
    void putBack(const Files& files) {
        for (const auto& e : fs::directory_iterator(m_root)) fs::remove_all(e.path());
        for (const auto& [name, text] : files) writeFile(file(name), text);
    }
    std::set<std::string> setAsideOnDisk() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(m_root)) {
            const std::string n = e.path().filename().string();
            if (n.find(".damaged-") != std::string::npos && !n.starts_with("prefs.json")) out.insert(n);
        }
        return out;
    }
    // A new process: nothing in memory, the preferences read from disk.
    bool freshStart() {
        m_calls.arm(FaultyCalls::Mode::Pass, 0);
        return restart();
    }
    void noteReported() {
        for (const std::string& n : util_SaveData::takeReport().setAside) m_reported.insert(n);
    }

    // Runs `op` on a store holding `before`; true when the store said it
    // succeeded.
    bool run(Op op, std::mt19937& rng, const std::vector<saveItemInfo>& extra, size_t victim) {
        switch (op) {
        case Op::Save:
            util_SaveData::g_saveItemInfoArr.push_back(extra[0]);
            if (util_SaveData::saveData()) return true;
            util_SaveData::g_saveItemInfoArr.pop_back();
            return false;
        case Op::Delete: {
            auto& list = util_SaveData::g_saveItemInfoArr;
            const saveItemInfo removed = list[victim];
            list.erase(list.begin() + std::ptrdiff_t(victim));
            if (util_SaveData::saveData()) return true;
            list.insert(list.begin() + std::ptrdiff_t(victim), removed);
            return false;
        }
        case Op::Restore: return util_SaveData::addDesigns(extra).saved;
        case Op::FirstStart:
        case Op::LostPreferences: return util_SaveData::initData();
        }
        (void)rng;
        return false;
    }

    FaultyCalls m_calls;
    std::set<std::string> m_reported;
};

} // namespace

// 1,000 random stores in all, in shards that can run side by side.
constexpr int kShards = 4;
constexpr int kStoresPerShard = 250;

TEST_P(SaveFaults, NoAcknowledgedDesignIsEverLost) {
    m_services->dataDir().setFileCalls(m_calls);
    std::mt19937 rng(20261223 + unsigned(GetParam()));
    Figures fig;
    constexpr int kStores = kStoresPerShard;
    for (int store = 0; store < kStores; ++store) {
        // A random store, written without faults.
        m_calls.arm(FaultyCalls::Mode::Pass, 0);
        putBack({});
        m_services->prefs().clear();
        ASSERT_TRUE(freshStart());
        const int designs = int(rng() % 6);
        for (int i = 0; i < designs; ++i) {
            util_SaveData::g_saveItemInfoArr.push_back(randomDesign(rng));
            ASSERT_TRUE(util_SaveData::saveData());
        }
        Op op = Op(rng() % 5);
        if (op == Op::Delete && designs == 0) op = Op::Save;
        if (op == Op::FirstStart) putBack({});
        if (op == Op::LostPreferences) fs::remove(file("prefs.json"));
        const Files files = snapshot();
        std::vector<saveItemInfo> before = util_SaveData::g_saveItemInfoArr;
        if (op == Op::FirstStart) before.clear();
        std::vector<saveItemInfo> extra = {randomDesign(rng), randomDesign(rng)};
        const size_t victim = designs > 0 ? rng() % size_t(designs) : 0;
        std::vector<saveItemInfo> after = before;
        if (op == Op::Save) after.push_back(extra[0]);
        if (op == Op::Delete) after.erase(after.begin() + std::ptrdiff_t(victim));
        if (op == Op::Restore) after.insert(after.end(), extra.begin(), extra.end());
        ++fig.stores;

        for (FaultyCalls::Mode mode : {FaultyCalls::Mode::FailOne, FaultyCalls::Mode::KillAfter}) {
            for (int at = 0;; ++at) {
                putBack(files);
                util_SaveData::forgetFileState();
                m_services->reloadPrefs();
                util_SaveData::g_saveItemInfoArr = before;
                m_reported.clear();
                if (op != Op::FirstStart && op != Op::LostPreferences) {
                    // The process that makes the change first started as usual.
                    ASSERT_TRUE(freshStart());
                    noteReported();
                }
                const std::set<std::string> asideAtStart = setAsideOnDisk();

                m_calls.arm(mode, at);
                const bool acknowledged = run(op, rng, extra, victim);
                const std::optional<Call> hit = m_calls.hit();
                if (!hit) break; // the operation made fewer calls: every one was tried
                ++fig.cases;
                const std::vector<saveItemInfo> inMemory = util_SaveData::g_saveItemInfoArr;
                noteReported();
                if (mode == FaultyCalls::Mode::FailOne) {
                    ++fig.faults;
                    ++fig.faultsByCall[*hit];
                    if (!acknowledged) ++fig.reportedFailures;
                } else {
                    ++fig.kills;
                    ++fig.killsByCall[*hit];
                }

                // A new process finds the files as the fault or kill left them.
                const bool loaded = freshStart();
                noteReported();
                const std::vector<saveItemInfo>& got = util_SaveData::g_saveItemInfoArr;
                if (!loaded) ++fig.unloadable;
                const bool isBefore = sameList(got, before), isAfter = sameList(got, after);
                if (mode == FaultyCalls::Mode::KillAfter) {
                    fig.loadedBefore += isBefore && !isAfter;
                    fig.loadedAfter += isAfter && !isBefore;
                }
                // A failed operation leaves what the store held; a killed one
                // either state; an acknowledged one its result.
                const bool allowed = mode == FaultyCalls::Mode::KillAfter ? isBefore || isAfter : sameList(got, inMemory);
                if (!allowed) ++fig.lost;
                EXPECT_TRUE(loaded && allowed) << "store " << store << " op " << int(op) << " mode " << int(mode)
                                               << " call " << at << " (" << kCallNames[size_t(*hit)] << ")"
                                               << " acknowledged " << acknowledged << " loaded " << got.size()
                                               << " before " << before.size() << " after " << after.size();

                // The store goes on: one more design saves and loads.
                util_SaveData::g_saveItemInfoArr.push_back(extra[1]);
                ASSERT_TRUE(util_SaveData::saveData()) << "store " << store << " call " << at;
                const std::vector<saveItemInfo> last = util_SaveData::g_saveItemInfoArr;
                noteReported();
                ASSERT_TRUE(freshStart());
                noteReported();
                if (!sameList(util_SaveData::g_saveItemInfoArr, last)) ++fig.lost;
                EXPECT_TRUE(sameList(util_SaveData::g_saveItemInfoArr, last)) << "store " << store << " call " << at;

                // Every file set aside on the way was reported.
                for (const std::string& n : setAsideOnDisk()) {
                    if (asideAtStart.count(n)) continue;
                    if (m_reported.count(n)) {
                        ++fig.setAsideReported;
                    } else {
                        ++fig.untold;
                        ADD_FAILURE() << "set aside without a word: " << n << " (store " << store << ", call " << at
                                      << ")";
                    }
                }
            }
        }
    }
    m_calls.arm(FaultyCalls::Mode::Pass, 0);

    std::cout << "fault injection, shard " << GetParam() << ": " << fig.stores << " random stores, " << fig.cases << " cases (" << fig.faults
              << " failed calls, " << fig.kills << " kills)\n"
              << "  failures the store reported: " << fig.reportedFailures << " (the rest were harmless)\n"
              << "  after a kill, the state before loaded " << fig.loadedBefore << " times, after "
              << fig.loadedAfter << " times\n"
              << "  set-aside files reported: " << fig.setAsideReported << ", unreported: " << fig.untold << "\n"
              << "  acknowledged designs lost: " << fig.lost << ", starts that did not load: " << fig.unloadable
              << "\n  calls failed / killed after:";
    for (size_t c = 0; c < size_t(Call::Count); ++c) {
        std::cout << " " << kCallNames[c] << " " << fig.faultsByCall[Call(c)] << "/" << fig.killsByCall[Call(c)];
    }
    std::cout << "\n";
    EXPECT_EQ(fig.lost, 0);
    EXPECT_EQ(fig.unloadable, 0);
    EXPECT_EQ(fig.untold, 0);
    EXPECT_GT(fig.kills, 10 * kStores);
}

INSTANTIATE_TEST_SUITE_P(Shards, SaveFaults, ::testing::Range(0, kShards));
