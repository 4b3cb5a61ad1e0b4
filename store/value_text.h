// A stored value as the text a Chinese Windows shows for it: dates as "yyyy/M/d" with
// " H:mm:ss" when there is a time of day, Yes/No as "True"/"False", numbers in plain decimal,
// Null as empty text. Binary values come out as upper-case hexadecimal.
#pragma once

#include <string>

#include "store/jet/types.h"

namespace store {

std::u16string valueText(const jet::Value& value);
std::u16string dateTimeText(jet::DateTime value);

}  // namespace store
