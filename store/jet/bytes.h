// Little-endian field access for page buffers. Callers check ranges first; these never do.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace jet::detail {

using ByteSpan = std::span<const std::uint8_t>;

inline std::uint16_t u16le(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t u24le(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16);
}

inline std::uint32_t u32le(const std::uint8_t* p) {
    return u24le(p) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t u64le(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(u32le(p)) | (static_cast<std::uint64_t>(u32le(p + 4)) << 32);
}

inline float f32le(const std::uint8_t* p) {
    const std::uint32_t bits = u32le(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline double f64le(const std::uint8_t* p) {
    const std::uint64_t bits = u64le(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace jet::detail
