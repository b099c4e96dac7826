#include "platform/md5.h"

#include <openssl/evp.h>

#include <array>
#include <cassert>
#include <memory>

#include "platform/hex.h"

namespace brastel {

std::string md5Hex(std::string_view text) {
    std::string out = md5Hex({text});
    assert(!out.empty() && "OpenSSL MD5 failed; the crypto library is unusable");
    return out;
}

std::string md5Hex(std::initializer_list<std::string_view> parts) {
    // The server hashes two check keys per request: fetching the algorithm
    // once and reusing one context per thread halves the cost of each.
    static const EVP_MD* md5 = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
        return fetched ? fetched : EVP_md5();
    }();
    thread_local std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int len = 0;
    bool ok = md5 && ctx && EVP_DigestInit_ex(ctx.get(), md5, nullptr) == 1;
    for (std::string_view part : parts) ok = ok && EVP_DigestUpdate(ctx.get(), part.data(), part.size()) == 1;
    ok = ok && EVP_DigestFinal_ex(ctx.get(), digest.data(), &len) == 1;
    if (!ok) return {};
    return lowerHex(std::span(digest.data(), len));
}

} // namespace brastel
