// Login-bonus counters. The bonus itself comes with the engagement layer;
// until then the counters keep their initial values.
#pragma once

#include <cstdint>

class util_loginBonus {
public:
    static inline int32_t g_loginBonus_time = 0;
    static inline int32_t g_loginBonus_cnt = 0;
    static void loadData() {}
};
