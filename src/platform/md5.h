#pragma once

#include <string>
#include <string_view>

namespace brastel {

// MD5 of the bytes of `text` as 32 lowercase hexadecimal digits.
std::string md5Hex(std::string_view text);

} // namespace brastel
