// The small static helpers the rest of the app calls by their system names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct util {
    // Local wall-clock unix seconds, truncated to a signed 32-bit integer.
    static int32_t GetUnixTimeNOW();
    // The same value as decimal text.
    static std::string GetUnixTimeString();
    // MD5 of the UTF-8 bytes of `text`, 32 lowercase hex digits.
    static std::string calcMd5(std::string_view text);
    // The debug log; silent in the released app.
    static void showAppXLog(std::string_view text);
};
