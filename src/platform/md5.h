#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace brastel {

// MD5 of the bytes of `text` as 32 lowercase hexadecimal digits.
std::string md5Hex(std::string_view text);

// MD5 of the parts hashed one after another, as if joined first (a 2.5 MB
// save file is never copied to put a salt in front of it). Returns an empty
// string if the crypto library fails, which never equals a stored check.
std::string md5Hex(std::initializer_list<std::string_view> parts);

} // namespace brastel
