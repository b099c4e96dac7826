// Login-bonus counters. The bonus itself comes with the engagement layer;
// until then the counters keep their initial values.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

class util_loginBonus {
public:
    static inline int32_t g_loginBonus_time = 0;
    static inline int32_t g_loginBonus_cnt = 0;
    static void loadData() {}

    // The values of a fresh process.
    static void resetState() {
        g_loginBonus_time = 0;
        g_loginBonus_cnt = 0;
    }
    static nlohmann::json dumpState() {
        return {{"g_loginBonus_time", g_loginBonus_time}, {"g_loginBonus_cnt", g_loginBonus_cnt}};
    }
};
