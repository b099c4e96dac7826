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
#include <tuple>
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
//
// While tracking, it also keeps what a power cut would leave, as a crash test
// of a database does: each file's bytes as of its last fsync, and the
// directory's entries as of its last directory sync. cutPower() then puts
// exactly that on disk, dropping every write not yet made durable: file
// contents and directory entries (created, renamed, linked, removed) alike.
// Each sync is named by what it makes durable ("fsync FILENAME_CHK.tmp",
// "directory sync after FILENAME_CHK"), and one can be skipped by name: it
// then succeeds and makes nothing durable, as if it were not in the code.
class FaultyCalls : public FileCalls {
public:
    enum class Mode { Pass, FailOne, KillAfter };
    // What survives a power cut besides what was synced: nothing, or each
    // directory change since the last directory sync independently with
    // even odds (in its order, and only where what it changes survived): a
    // file system may write any of them out early.
    enum class Cut { DropAll, KeepSome };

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

    // From now on, what a power cut keeps of `dir` is modelled; everything in
    // it now counts as durable.
    void track(const fs::path& dir) {
        std::lock_guard lock(m_mutex);
        m_tracking = true;
        m_dir = dir;
        m_entries.clear();
        m_fds.clear();
        m_log.clear();
        m_syncPoints.clear();
        m_lastChange = "nothing";
        for (const auto& e : fs::directory_iterator(dir)) {
            auto node = std::make_shared<Inode>();
            node->durable = readFile(e.path());
            m_entries[e.path().filename().string()] = node;
        }
        m_durable = m_entries;
    }
    // The sync of that name makes nothing durable (empty: none skipped).
    void skipSync(std::string name) {
        std::lock_guard lock(m_mutex);
        m_skip = std::move(name);
    }
    // The names of the syncs made since track(), in order.
    std::vector<std::string> syncPoints() const {
        std::lock_guard lock(m_mutex);
        return m_syncPoints;
    }
    // The power goes: the directory holds what was durable (and with
    // Cut::KeepSome, some of the changes after), each file the bytes of its
    // last fsync. Tracking ends.
    void cutPower(Cut cut, std::mt19937& rng) {
        std::lock_guard lock(m_mutex);
        Entries survivors = m_durable;
        if (cut == Cut::KeepSome) {
            for (const Change& c : m_log) {
                if (rng() % 2 == 0) continue;
                c.apply(survivors);
            }
        }
        for (const auto& e : fs::directory_iterator(m_dir)) fs::remove_all(e.path());
        std::map<const Inode*, fs::path> written;
        for (const auto& [name, node] : survivors) {
            const fs::path path = m_dir / name;
            auto it = written.find(node.get());
            if (it != written.end()) {
                fs::create_hard_link(it->second, path);
            } else {
                writeFile(path, node->durable);
                written[node.get()] = path;
            }
        }
        m_tracking = false;
    }

    int open(const char* path, int flags, mode_t mode) override {
        if (!step(Call::Open)) return failed();
        const int fd = ::open(path, flags, mode);
        if (fd >= 0) {
            tracked([&] {
                const std::string name = nameOf(path);
                auto it = m_entries.find(name);
                if (it == m_entries.end()) {
                    // A new file: its entry is a change, its bytes are none
                    // until an fsync.
                    auto node = std::make_shared<Inode>();
                    it = m_entries.emplace(name, node).first;
                    m_log.push_back({Change::Add, name, {}, node});
                    m_lastChange = name;
                }
                m_fds[fd] = {it->second, name};
            });
        }
        return fd;
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        return step(Call::Write) ? ::write(fd, data, size) : failed();
    }
    int fsync(int fd) override {
        if (!step(Call::Fsync)) return failed();
        tracked([&] {
            auto it = m_fds.find(fd);
            if (it == m_fds.end()) return;
            // The file is still under the name it was opened by: a write
            // renames it only after the sync.
            if (syncPoint("fsync " + it->second.name)) it->second.node->durable = readFile(m_dir / it->second.name);
        });
        return 0;
    }
    int close(int fd) override {
        // The descriptor goes either way, as it would with a dying process.
        const bool ok = step(Call::Close);
        tracked([&] { m_fds.erase(fd); });
        ::close(fd);
        return ok ? 0 : failed();
    }
    int rename(const char* from, const char* to) override {
        if (!step(Call::Rename)) return failed();
        const int rc = ::rename(from, to);
        if (rc == 0) tracked([&] { change({Change::Move, nameOf(from), nameOf(to), nullptr}); });
        return rc;
    }
    int unlink(const char* path) override {
        if (!step(Call::Unlink)) return failed();
        const int rc = ::unlink(path);
        if (rc == 0) tracked([&] { change({Change::Remove, nameOf(path), {}, nullptr}); });
        return rc;
    }
    int link(const char* from, const char* to) override {
        if (!step(Call::Link)) return failed();
        const int rc = ::link(from, to);
        if (rc == 0) tracked([&] { change({Change::Link, nameOf(from), nameOf(to), nullptr}); });
        return rc;
    }
    int syncDirectory(const char*) override {
        if (!step(Call::SyncDirectory)) return failed();
        tracked([&] {
            if (!syncPoint("directory sync after " + m_lastChange)) return;
            m_durable = m_entries;
            m_log.clear();
        });
        return 0;
    }

private:
    struct Inode {
        std::string durable; // the bytes a power cut leaves
    };
    using Entries = std::map<std::string, std::shared_ptr<Inode>>;
    // One change to the directory's entries.
    struct Change {
        enum Kind { Add, Move, Link, Remove } kind;
        std::string from, to;
        std::shared_ptr<Inode> node; // for Add
        void apply(Entries& entries) const {
            if (kind == Add) {
                entries[from] = node;
                return;
            }
            auto it = entries.find(from);
            if (it == entries.end()) return; // what it changes did not survive
            if (kind != Remove) entries[to] = it->second;
            if (kind != Link) entries.erase(from);
        }
    };
    struct Open {
        std::shared_ptr<Inode> node;
        std::string name;
    };

    static int failed() {
        errno = EIO;
        return -1;
    }
    static std::string nameOf(const char* path) { return fs::path(path).filename().string(); }
    // A set-aside file's name without its date, so the name of a sync after
    // it is the same in every run.
    static std::string undated(std::string name) {
        const size_t at = name.find(".damaged-");
        return at == std::string::npos ? name : name.substr(0, at) + ".damaged-…";
    }
    template <class F>
    void tracked(F f) {
        std::lock_guard lock(m_mutex);
        if (m_tracking) f();
    }
    void change(Change c) {
        c.apply(m_entries);
        m_lastChange = undated(c.kind == Change::Remove ? c.from : c.to);
        m_log.push_back(std::move(c));
    }
    // Notes a sync; false when it is the one to skip.
    bool syncPoint(const std::string& name) {
        m_syncPoints.push_back(name);
        return name != m_skip;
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

    bool m_tracking = false;
    fs::path m_dir;
    Entries m_entries, m_durable;
    std::map<int, Open> m_fds;
    std::vector<Change> m_log; // the changes since the last directory sync
    std::string m_lastChange;
    std::string m_skip;
    std::vector<std::string> m_syncPoints;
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

// How an operation is cut short: one call fails; the process is killed after
// a call (the kernel keeps every write); or the power goes after a call
// (only what was synced is kept, and perhaps some of the directory changes
// after the last directory sync).
enum class Fault { FailCall, Kill, PowerCut, PowerCutKeepingSome };
constexpr std::array<const char*, 4> kFaultNames = {"failed call", "kill", "power cut",
                                                    "power cut keeping some changes"};

struct Figures {
    int stores = 0, cases = 0, kills = 0, faults = 0, powerCuts = 0, reportedFailures = 0;
    int loadedBefore = 0, loadedAfter = 0, setAsideReported = 0, lost = 0, unloadable = 0, untold = 0;
    // Over the power cuts: the designs the store had acknowledged when the
    // power went (the list after the operation if it said it succeeded,
    // else those in the list both before and after), and how many of them
    // the next start did not load.
    long acknowledgedDesigns = 0, lostDesigns = 0;
    std::map<Fault, long> lostDesignsBy;
    std::map<Call, int> faultsByCall, killsByCall;
};

// How many of `want` are in `got` (each design of `got` counted once).
size_t foundIn(const std::vector<saveItemInfo>& want, const std::vector<saveItemInfo>& got) {
    std::vector<bool> used(got.size(), false);
    size_t found = 0;
    for (const saveItemInfo& w : want) {
        for (size_t i = 0; i < got.size(); ++i) {
            if (!used[i] && got[i].sameDesign(w)) {
                used[i] = true;
                ++found;
                break;
            }
        }
    }
    return found;
}

std::vector<saveItemInfo> common(const std::vector<saveItemInfo>& a, const std::vector<saveItemInfo>& b) {
    std::vector<saveItemInfo> out;
    std::vector<bool> used(b.size(), false);
    for (const saveItemInfo& d : a) {
        for (size_t i = 0; i < b.size(); ++i) {
            if (!used[i] && b[i].sameDesign(d)) {
                used[i] = true;
                out.push_back(d);
                break;
            }
        }
    }
    return out;
}

// The parameter: which sequence of stores, which half of it, and whether the
// cases are the failed calls and kills or the power cuts (the same stores
// either way).
class SaveFaults : public StoreTest, public ::testing::WithParamInterface<std::tuple<int, int, bool>> {
protected:
    using Files = std::map<std::string, std::string>;

    // What one run of the harness does.
    struct Run {
        int stores = 0;      // drawn from the seed
        int firstStore = 0;  // the first of them that runs
        unsigned seed = 0;
        std::vector<Fault> faults;
        std::optional<Op> onlyOp; // else a random operation per store
        std::string skipSync;     // a sync point that makes nothing durable
        bool expectSafe = true;   // fail the test at the first design lost
    };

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
    bool run(Op op, const std::vector<saveItemInfo>& extra, size_t victim) {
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
        return false;
    }

    // Random stores, each operation cut short by every fault of the run at
    // every call in turn, each followed by a fresh start that must find what
    // the store acknowledged.
    void runStores(const Run& r, Figures& fig) {
        m_services->dataDir().setFileCalls(m_calls);
        m_calls.skipSync(r.skipSync);
        // The stores come from one sequence, what a power cut keeps from
        // another, so every run sees the same stores.
        std::mt19937 rng(r.seed), cutRng(r.seed ^ 0x5eed);
        for (int store = 0; store < r.stores; ++store) {
            // A random store: drawn for every store, so a run of part of them
            // sees the same stores as a run of all.
            const int designs = int(rng() % 6);
            std::vector<saveItemInfo> stored;
            for (int i = 0; i < designs; ++i) stored.push_back(randomDesign(rng));
            Op op = r.onlyOp ? *r.onlyOp : Op(rng() % 5);
            if (op == Op::Delete && designs == 0) op = Op::Save;
            std::vector<saveItemInfo> extra = {randomDesign(rng), randomDesign(rng)};
            const size_t victim = designs > 0 ? rng() % size_t(designs) : 0;
            if (store < r.firstStore) continue;

            // Written without faults.
            m_calls.arm(FaultyCalls::Mode::Pass, 0);
            putBack({});
            m_services->prefs().clear();
            ASSERT_TRUE(freshStart());
            for (const saveItemInfo& d : stored) {
                util_SaveData::g_saveItemInfoArr.push_back(d);
                ASSERT_TRUE(util_SaveData::saveData());
            }
            if (op == Op::FirstStart) putBack({});
            if (op == Op::LostPreferences) fs::remove(file("prefs.json"));
            const Files files = snapshot();
            std::vector<saveItemInfo> before = util_SaveData::g_saveItemInfoArr;
            if (op == Op::FirstStart) before.clear();
            std::vector<saveItemInfo> after = before;
            if (op == Op::Save) after.push_back(extra[0]);
            if (op == Op::Delete) after.erase(after.begin() + std::ptrdiff_t(victim));
            if (op == Op::Restore) after.insert(after.end(), extra.begin(), extra.end());
            const std::vector<saveItemInfo> both = common(before, after);
            ++fig.stores;

            for (Fault fault : r.faults) {
                const bool powerCut = fault == Fault::PowerCut || fault == Fault::PowerCutKeepingSome;
                for (int at = 0;; ++at) {
                    putBack(files);
                    // The files put back were durable before the power cut
                    // that may come; the start before the operation may lose
                    // its own unsynced writes with it.
                    if (powerCut) m_calls.track(m_root);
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

                    m_calls.arm(fault == Fault::FailCall ? FaultyCalls::Mode::FailOne : FaultyCalls::Mode::KillAfter,
                                at);
                    const bool acknowledged = run(op, extra, victim);
                    const std::optional<Call> hit = m_calls.hit();
                    if (!hit) {
                        // The operation made fewer calls: every one was tried.
                        if (powerCut) m_calls.cutPower(FaultyCalls::Cut::DropAll, cutRng);
                        break;
                    }
                    ++fig.cases;
                    const std::vector<saveItemInfo> inMemory = util_SaveData::g_saveItemInfoArr;
                    noteReported();
                    if (fault == Fault::FailCall) {
                        ++fig.faults;
                        ++fig.faultsByCall[*hit];
                        if (!acknowledged) ++fig.reportedFailures;
                    } else {
                        ++fig.kills;
                        ++fig.killsByCall[*hit];
                    }
                    if (powerCut) {
                        ++fig.powerCuts;
                        m_calls.cutPower(fault == Fault::PowerCut ? FaultyCalls::Cut::DropAll
                                                                  : FaultyCalls::Cut::KeepSome,
                                         cutRng);
                    }

                    // A new process finds the files as the fault, kill or
                    // power cut left them.
                    const bool loaded = freshStart();
                    noteReported();
                    const std::vector<saveItemInfo>& got = util_SaveData::g_saveItemInfoArr;
                    if (!loaded) ++fig.unloadable;
                    const bool isBefore = sameList(got, before), isAfter = sameList(got, after);
                    if (fault != Fault::FailCall) {
                        fig.loadedBefore += isBefore && !isAfter;
                        fig.loadedAfter += isAfter && !isBefore;
                    }
                    // A failed operation leaves what the store held; a cut
                    // short one either state, the new one once acknowledged.
                    const bool allowed = fault == Fault::FailCall ? sameList(got, inMemory)
                                         : acknowledged          ? isAfter
                                                                 : isBefore || isAfter;
                    if (!allowed) ++fig.lost;
                    if (powerCut) {
                        const std::vector<saveItemInfo>& owed = acknowledged ? after : both;
                        fig.acknowledgedDesigns += long(owed.size());
                        const long lost = long(owed.size() - foundIn(owed, got));
                        fig.lostDesigns += lost;
                        fig.lostDesignsBy[fault] += lost;
                    }
                    if (r.expectSafe) {
                        EXPECT_TRUE(loaded && allowed)
                            << "store " << store << " op " << int(op) << " " << kFaultNames[size_t(fault)]
                            << " after call " << at << " (" << kCallNames[size_t(*hit)] << ")"
                            << " acknowledged " << acknowledged << " loaded " << got.size() << " before "
                            << before.size() << " after " << after.size();
                    }

                    // The store goes on: one more design saves and loads.
                    util_SaveData::g_saveItemInfoArr.push_back(extra[1]);
                    ASSERT_TRUE(util_SaveData::saveData()) << "store " << store << " call " << at;
                    const std::vector<saveItemInfo> last = util_SaveData::g_saveItemInfoArr;
                    noteReported();
                    ASSERT_TRUE(freshStart());
                    noteReported();
                    if (!sameList(util_SaveData::g_saveItemInfoArr, last)) ++fig.lost;
                    if (r.expectSafe) {
                        EXPECT_TRUE(sameList(util_SaveData::g_saveItemInfoArr, last))
                            << "store " << store << " call " << at;
                    }

                    // Every file set aside on the way was reported.
                    for (const std::string& n : setAsideOnDisk()) {
                        if (asideAtStart.count(n)) continue;
                        if (m_reported.count(n)) {
                            ++fig.setAsideReported;
                        } else {
                            ++fig.untold;
                            if (r.expectSafe) {
                                ADD_FAILURE() << "set aside without a word: " << n << " (store " << store
                                              << ", call " << at << ")";
                            }
                        }
                    }
                }
            }
        }
        m_calls.arm(FaultyCalls::Mode::Pass, 0);
        m_calls.skipSync({});
    }

    FaultyCalls m_calls;
    std::set<std::string> m_reported;
};

} // namespace

// 1,000 random stores in all: four sequences of 250, each run in two halves
// (and the power cuts apart from the rest) so that the parts run side by side.
constexpr int kShards = 4;
constexpr int kStoresPerShard = 250;
constexpr int kHalves = 2;

TEST_P(SaveFaults, NoAcknowledgedDesignIsEverLost) {
    const auto [shard, half, powerCuts] = GetParam();
    Figures fig;
    Run r;
    r.stores = kStoresPerShard * (half + 1) / kHalves;
    r.firstStore = kStoresPerShard * half / kHalves;
    r.seed = 20261223 + unsigned(shard);
    r.faults = powerCuts ? std::vector<Fault>{Fault::PowerCut, Fault::PowerCutKeepingSome}
                         : std::vector<Fault>{Fault::FailCall, Fault::Kill};
    runStores(r, fig);

    std::cout << "fault injection, shard " << shard << " half " << half << (powerCuts ? ", power cuts" : ", failed calls and kills") << ": " << fig.stores << " random stores, " << fig.cases
              << " cases (" << fig.faults << " failed calls, " << fig.kills << " kills, of which " << fig.powerCuts
              << " power cuts)\n"
              << "  failures the store reported: " << fig.reportedFailures << " (the rest were harmless)\n"
              << "  after a kill, the state before loaded " << fig.loadedBefore << " times, after "
              << fig.loadedAfter << " times\n"
              << "  set-aside files reported: " << fig.setAsideReported << ", unreported: " << fig.untold << "\n"
              << "  power cuts: acknowledged designs " << fig.acknowledgedDesigns << ", lost "
              << fig.lostDesigns << "\n"
              << "  acknowledged states lost: " << fig.lost << ", starts that did not load: " << fig.unloadable
              << "\n  calls failed / killed after:";
    for (size_t c = 0; c < size_t(Call::Count); ++c) {
        std::cout << " " << kCallNames[c] << " " << fig.faultsByCall[Call(c)] << "/" << fig.killsByCall[Call(c)];
    }
    std::cout << "\n";
    EXPECT_EQ(fig.lost, 0);
    EXPECT_EQ(fig.lostDesigns, 0);
    EXPECT_EQ(fig.unloadable, 0);
    EXPECT_EQ(fig.untold, 0);
    EXPECT_GT(fig.kills, 10 * kStoresPerShard / kHalves);
    if (powerCuts) {
        EXPECT_GT(fig.acknowledgedDesigns, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, SaveFaults,
                         ::testing::Combine(::testing::Range(0, kShards), ::testing::Range(0, kHalves),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<SaveFaults::ParamType>& param) {
                             return std::to_string(std::get<0>(param.param)) + "_" +
                                    std::to_string(std::get<1>(param.param)) +
                                    (std::get<2>(param.param) ? "_PowerCuts" : "_FailedCallsAndKills");
                         });

// Each sync a save makes is needed: with any one of them making nothing
// durable (the harness skips it by name; the code is unchanged), a power cut
// loses a design the store had acknowledged.
using SaveFaultsSkippingASync = SaveFaults;

TEST_F(SaveFaultsSkippingASync, EachSyncOfASaveIsNeeded) {
    // The sync points of one save into a store that already holds designs.
    m_services->dataDir().setFileCalls(m_calls);
    ASSERT_TRUE(freshStart());
    std::mt19937 rng(7);
    for (int i = 0; i < 2; ++i) {
        util_SaveData::g_saveItemInfoArr.push_back(randomDesign(rng));
        ASSERT_TRUE(util_SaveData::saveData());
    }
    m_calls.track(m_root);
    util_SaveData::g_saveItemInfoArr.push_back(randomDesign(rng));
    ASSERT_TRUE(util_SaveData::saveData());
    const std::vector<std::string> points = m_calls.syncPoints();
    m_calls.cutPower(FaultyCalls::Cut::DropAll, rng);
    ASSERT_GE(points.size(), 4u) << "the file bytes of both files, the previous generation, the renames";

    for (const std::string& point : points) {
        Figures fig;
        Run r;
        r.stores = 40;
        r.seed = 1;
        r.faults = {Fault::PowerCut, Fault::PowerCutKeepingSome};
        r.onlyOp = Op::Save;
        r.skipSync = point;
        r.expectSafe = false;
        runStores(r, fig);
        std::cout << "without \"" << point << "\": " << fig.stores << " stores, " << fig.powerCuts
                  << " power cuts, acknowledged designs " << fig.acknowledgedDesigns << ", lost " << fig.lostDesigns
                  << " (" << fig.lostDesignsBy[Fault::PowerCut] << " when every unsynced write is dropped, "
                  << fig.lostDesignsBy[Fault::PowerCutKeepingSome] << " when some directory changes are kept)\n";
        EXPECT_GT(fig.lostDesigns, 0) << "a save is as safe without " << point;
    }
}
