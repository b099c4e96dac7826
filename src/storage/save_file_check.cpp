#include "storage/save_file_check.h"

#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <memory>

namespace brastel {

std::string saveFileCheck(std::string_view salt, int32_t initDataTime, std::string_view text) {
    std::array<char, 16> timeText{};
    auto [end, ec] = std::to_chars(timeText.data(), timeText.data() + timeText.size(), initDataTime);
    (void)ec; // 16 characters always hold an int32
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int len = 0;
    bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) == 1 &&
              EVP_DigestUpdate(ctx.get(), salt.data(), salt.size()) == 1 &&
              EVP_DigestUpdate(ctx.get(), timeText.data(), size_t(end - timeText.data())) == 1 &&
              EVP_DigestUpdate(ctx.get(), text.data(), text.size()) == 1 &&
              EVP_DigestFinal_ex(ctx.get(), digest.data(), &len) == 1;
    // An empty result never equals a stored check, so a broken crypto library
    // makes every load fail rather than accept anything.
    if (!ok) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(2 * len, '0');
    for (unsigned int i = 0; i < len; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0xF];
    }
    return out;
}

} // namespace brastel
