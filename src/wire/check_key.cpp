#include "wire/check_key.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <memory>

#include "platform/md5.h"

namespace brastel {

namespace {

// The server computes two check keys per request; fetching the algorithm
// once and reusing one context per thread halves the cost of each.
std::string fastMd5Hex(std::string_view text) {
    static EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    thread_local std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int len = 0;
    if (!md5 || !ctx || EVP_DigestInit_ex(ctx.get(), md5, nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), text.data(), text.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest.data(), &len) != 1) {
        return md5Hex(text);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(2 * len, '0');
    for (unsigned int i = 0; i < len; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0xF];
    }
    return out;
}

} // namespace

std::string getNetChkKey(std::string_view sendtime, std::string_view uuid, std::string_view key) {
    std::string text;
    text.reserve(sendtime.size() + uuid.size() + key.size());
    text.append(sendtime).append(uuid).append(key);
    return fastMd5Hex(text);
}

bool sameCheckKey(std::string_view expected, std::string_view received) {
    if (expected.size() != received.size()) return false;
    return CRYPTO_memcmp(expected.data(), received.data(), expected.size()) == 0;
}

} // namespace brastel
