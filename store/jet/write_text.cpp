#include "store/jet/write_text.h"

#include <optional>

namespace jet::wr {

std::u16string utf16FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    auto bad = [&] { throw Error("malformed UTF-8 in \"" + std::string(text) + "\""); };
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = 0;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            bad();
        }
        if (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size()) bad();
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) bad();
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
            bad();
        }
        i += static_cast<std::size_t>(extra) + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

Bytes ucs2Bytes(std::u16string_view text) {
    Bytes out;
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return out;
}

namespace {

bool oneByte(char16_t c) { return c >= 0x01 && c <= 0xFF; }

// The compressed form, or nothing when the text holds a character it cannot carry: a zero
// character, or one whose low byte is zero (that byte would read as a mode switch).
std::optional<Bytes> compress(std::u16string_view text) {
    Bytes out{0xFF, 0xFE};
    bool compressed = true;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        const bool runOneByte = oneByte(text[i]);
        while (j < text.size() && oneByte(text[j]) == runOneByte) ++j;
        const std::size_t run = j - i;
        if (runOneByte) {
            // Leaving two-byte mode costs a switch byte now and probably one later.
            const bool last = j == text.size();
            const bool worth = compressed || run >= 3 || (last && run >= 2);
            if (worth) {
                if (!compressed) out.push_back(0x00);
                compressed = true;
                for (std::size_t k = i; k < j; ++k)
                    out.push_back(static_cast<std::uint8_t>(text[k]));
            } else {
                for (std::size_t k = i; k < j; ++k) {
                    out.push_back(static_cast<std::uint8_t>(text[k] & 0xFF));
                    out.push_back(static_cast<std::uint8_t>(text[k] >> 8));
                }
            }
        } else {
            if (compressed) out.push_back(0x00);
            compressed = false;
            for (std::size_t k = i; k < j; ++k) {
                if ((text[k] & 0xFF) == 0) return std::nullopt;
                out.push_back(static_cast<std::uint8_t>(text[k] & 0xFF));
                out.push_back(static_cast<std::uint8_t>(text[k] >> 8));
            }
        }
        i = j;
    }
    return out;
}

}  // namespace

Bytes encodeText(std::u16string_view text, bool allowCompression) {
    if (allowCompression && text.size() >= 3 && text.size() <= 1024) {
        if (auto packed = compress(text); packed && packed->size() < text.size() * 2) {
            return *packed;
        }
    }
    return ucs2Bytes(text);
}

}  // namespace jet::wr
