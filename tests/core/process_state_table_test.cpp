// The process-state table resets its holders in the order it was given (a
// holder whose fresh values are made from another's comes after it) and
// dumps every holder that has a dump, leaving out those that have none.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/process_state_table.h"

namespace {

// What the holders below did, in order.
std::string g_log;
int g_counter = 7;

TEST(ProcessStateTable, ResetsInTheOrderGivenAndDumpsEveryHolderThatHasADump) {
    brastel::ProcessStateTable table;
    table.add(
        "zeta", [] { g_log += "zeta "; }, [](nlohmann::json& into) { into["zetaValue"] = 1; });
    table.add(
        "alpha", [] { g_log += "alpha "; g_counter = 0; },
        [](nlohmann::json& into) { into["counter"] = g_counter; });
    table.add("history", [] { g_log += "history "; }); // reset only: not in the dump

    g_log.clear();
    table.resetAll();
    EXPECT_EQ(g_log, "zeta alpha history ");
    EXPECT_EQ(table.dumpAll(), (nlohmann::json{{"zetaValue", 1}, {"counter", 0}}));
    EXPECT_EQ(table.holders(), (std::vector<std::string>{"zeta", "alpha", "history"}));
}

} // namespace
