// The gallery's drawing processes: their pictures are byte for byte those
// of the painter's own drawing thread, several distinct designs drawn at
// once are all answered, and a process killed in the middle of a drawing
// costs that one drawing an error (never a hang) and is replaced.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "gallery_designs.h"
#include "server/gallery/design_painter.h"

namespace brastel::testing {
namespace {

using server::DesignPainter;
using server::PictureSize;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kWait{20};

server::DrawProcesses processes(int count) { return {count, BRASTEL_SERVER_BINARY, {}}; }

// Made before any painter draws: the designs are built through the live
// design the drawing thread draws from.
std::vector<saveItemInfo> designs(int count) {
    std::vector<saveItemInfo> out;
    for (int i = 0; i < count; ++i) out.push_back(sampleDesign(i + 11, i % 3));
    return out;
}

bool alive(int pid) { return ::kill(pid, 0) == 0; }

TEST(DrawWorkers, DistinctDesignsDrawnAtOnceAreThoseOfTheDrawingThread) {
    const std::vector<saveItemInfo> all = designs(9);
    std::vector<int> pids;
    {
        DesignPainter thread(BRASTEL_TEST_ASSETS);
        DesignPainter pool(BRASTEL_TEST_ASSETS, 256, processes(3));
        ASSERT_EQ(pool.startError(), "");
        pids = pool.workerPids();
        ASSERT_EQ(pids.size(), 3u);
        std::vector<std::future<DesignPainter::Drawn>> drawing;
        for (size_t i = 0; i < all.size(); ++i) {
            const PictureSize size = server::kPictureSizes[i % std::size(server::kPictureSizes)].size;
            drawing.push_back(std::async(std::launch::async, [&pool, &all, i, size] { return pool.draw(all[i], size, kWait); }));
        }
        for (size_t i = 0; i < all.size(); ++i) {
            const PictureSize size = server::kPictureSizes[i % std::size(server::kPictureSizes)].size;
            DesignPainter::Drawn mine = thread.draw(all[i], size, kWait);
            DesignPainter::Drawn theirs = drawing[i].get();
            ASSERT_EQ(mine.outcome, DesignPainter::Drawn::Outcome::Drawn) << mine.error;
            ASSERT_EQ(theirs.outcome, DesignPainter::Drawn::Outcome::Drawn) << "design " << i << ": " << theirs.error;
            EXPECT_TRUE(mine.png == theirs.png) << "design " << i;
        }
        EXPECT_EQ(pool.drawings(), all.size());
        // The layers the gallery's comparisons use come the same way.
        for (auto layer : {DesignPainter::Layer::Figure, DesignPainter::Layer::Background}) {
            auto mine = thread.drawLayer(all[0], PictureSize::Card, layer, kWait);
            auto theirs = pool.drawLayer(all[0], PictureSize::Card, layer, kWait);
            ASSERT_TRUE(mine && theirs);
            EXPECT_EQ(theirs->width, mine->width);
            EXPECT_TRUE(theirs->rgba == mine->rgba);
        }
    }
    // The processes end with their painter.
    for (int pid : pids) EXPECT_FALSE(alive(pid)) << pid;
}

TEST(DrawWorkers, AProcessKilledWhileDrawingCostsThatDrawingAnErrorAndIsReplaced) {
    const std::vector<saveItemInfo> all = designs(2);
    DesignPainter thread(BRASTEL_TEST_ASSETS);
    DesignPainter pool(BRASTEL_TEST_ASSETS, 256, processes(1));
    ASSERT_EQ(pool.startError(), "");
    ASSERT_EQ(pool.workerPids().size(), 1u);
    const int first = pool.workerPids()[0];
    // Held still, so the request is surely under way when the process dies.
    ASSERT_EQ(::kill(first, SIGSTOP), 0);
    const auto start = Clock::now();
    auto lost = std::async(std::launch::async, [&] { return pool.draw(all[0], PictureSize::Page, kWait); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    const DesignPainter::Drawn failed = lost.get();
    EXPECT_EQ(failed.outcome, DesignPainter::Drawn::Outcome::Failed);
    EXPECT_NE(failed.error.find("stopped"), std::string::npos) << failed.error;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << "answered when the process died, not at the wait's end";

    // The next drawing, of that design and another, has a new process.
    for (const saveItemInfo& design : all) {
        DesignPainter::Drawn again = pool.draw(design, PictureSize::Card, kWait);
        ASSERT_EQ(again.outcome, DesignPainter::Drawn::Outcome::Drawn) << again.error;
        EXPECT_TRUE(again.png == thread.draw(design, PictureSize::Card, kWait).png);
    }
    ASSERT_EQ(pool.workerPids().size(), 1u);
    EXPECT_NE(pool.workerPids()[0], first);
}

TEST(DrawWorkers, WithoutArtworkEveryDrawingIsRefusedAndNoProcessStaysRunning) {
    const std::vector<saveItemInfo> all = designs(1);
    DesignPainter pool("/nonexistent/brastel-assets", 256, processes(2));
    EXPECT_NE(pool.startError().find("no artwork"), std::string::npos) << pool.startError();
    EXPECT_TRUE(pool.workerPids().empty());
    DesignPainter::Drawn drawn = pool.draw(all[0], PictureSize::Card, kWait);
    EXPECT_EQ(drawn.outcome, DesignPainter::Drawn::Outcome::Failed);
    EXPECT_TRUE(pool.workerPids().empty()) << "not started again for every request";
}

} // namespace
} // namespace brastel::testing
