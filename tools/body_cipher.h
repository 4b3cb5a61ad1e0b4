// Enciphering article bodies the way the viewer deciphers them: DES in ECB mode under the folded
// content key, the last block padded with zero bytes, written as upper-case hex.
#pragma once

#include <string>

namespace store_tool {

std::string encipherToHex(const std::string& plain, const std::string& key);

}  // namespace store_tool
