/*
 * Builds the request check key as an MD5 and compares two such keys.
 */
#include "wire/check_key.h"

#include <openssl/crypto.h>

#include "platform/md5.h"

namespace brastel {

std::string getNetChkKey(std::string_view sendtime, std::string_view uuid, std::string_view key) {
    return md5Hex({sendtime, uuid, key});
}

bool sameCheckKey(std::string_view expected, std::string_view received) {
    // CRYPTO_memcmp reads one length from both texts, so their sizes must agree first.
    if (expected.size() != received.size()) return false;
    return CRYPTO_memcmp(expected.data(), received.data(), expected.size()) == 0;
}

} // namespace brastel
