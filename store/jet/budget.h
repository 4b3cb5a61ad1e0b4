// Caps what one read may allocate, in proportion to the file: damaged row offsets or long-value
// pointers could otherwise hand out the same bytes many times over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "store/jet/errors.h"

namespace jet::detail {

class Budget {
public:
    // Text doubles at most when decompressed; every live row and long-value row is read once.
    explicit Budget(std::size_t fileSize)
        : payloadLeft_(4 * fileSize + (64u << 10)), totalLeft_(256 * fileSize + (1u << 20)) {}

    void payload(std::size_t bytes, std::uint32_t page) {
        if (bytes > payloadLeft_) fail(page);
        payloadLeft_ -= bytes;
        total(bytes, page);
    }
    void total(std::size_t bytes, std::uint32_t page) {
        if (bytes > totalLeft_) fail(page);
        totalLeft_ -= bytes;
    }

private:
    [[noreturn]] static void fail(std::uint32_t page) {
        failPage(page,
                 "the table's values add up to more than the file could hold "
                 "(rows or long values are referenced more than once)");
    }

    std::size_t payloadLeft_;
    std::size_t totalLeft_;
};

}  // namespace jet::detail
