// LIKE as the Jet engine compares text under its Chinese (PRC) sort order, with the ANSI-92
// wildcards that its OLE DB provider uses:
//   %        any run of characters, also none
//   _        exactly one character
//   [list]   one character of the list; "a-z" inside a list is a range
//   [!list]  one character not in the list
// Everything else stands for itself, "*", "?" and "#" included. "[]" stands for nothing at all;
// "[!]" is any one character. Inside a list "-" first or last, "!" after the first place and "["
// stand for themselves; "]" outside a list stands for itself.
// Comparison ignores case and width: "Ａ", "a" and "A" are one character.
// A pattern with an unclosed "[" or a range whose ends are reversed (after folding) is refused with
// InvalidLikePattern, as the engine refuses it; nothing is matched on a guess.
// Characters are UTF-16 code units: "_" matches one unit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/error.h"

namespace store {

class LikePattern {
public:
    // Throws InvalidLikePattern.
    explicit LikePattern(std::u16string_view pattern);

    bool matches(std::u16string_view text) const noexcept;
    // The same test on text that is already folded (see foldText), without folding it again.
    bool matchesFolded(std::u16string_view folded) const noexcept;

private:
    enum class Kind : std::uint8_t { Char, Any, Set };
    struct Atom {
        Kind kind = Kind::Char;
        char16_t ch = 0;        // folded, for Char
        std::uint16_t set = 0;  // index into sets_, for Set
    };
    struct CharSet {
        bool negated = false;
        std::vector<std::pair<char16_t, char16_t>> ranges;  // folded, inclusive
        bool contains(char16_t folded) const noexcept;
    };
    // The atoms between two "%", as [begin, end) into atoms_.
    struct Segment {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        std::size_t size() const { return end - begin; }
    };

    template <bool Fold>
    bool matchAll(std::u16string_view text) const noexcept;
    template <bool Fold>
    bool matchAt(const Segment& seg, std::u16string_view text, std::size_t at) const noexcept;
    template <bool Fold>
    bool findFrom(const Segment& seg, std::u16string_view text, std::size_t& pos,
                  std::size_t limit) const noexcept;

    std::vector<Atom> atoms_;
    std::vector<CharSet> sets_;
    std::vector<Segment> segments_;
    bool hasPercent_ = false;
    bool leadingPercent_ = false;
    bool trailingPercent_ = false;
};

// One-off test; compiles the pattern each time.
bool likeMatch(std::u16string_view text, std::u16string_view pattern);

}  // namespace store
