// For tests that need a program the install step puts in place or a file the build makes: on a
// developer's machine a missing one skips the test with the reason; under CI (the variable CI
// set), where everything is installed and built, it fails the test, so nothing goes unchecked.
//
//     if (!haveProgram("mdb-export")) SKIP_OR_FAIL_UNDER_CI() << "mdb-export is not installed";
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace testenv {

inline bool UnderCi() { return std::getenv("CI") != nullptr; }

inline ::testing::TestPartResult::Type MissingResult() {
    return UnderCi() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

inline const char* MissingPrefix() { return UnderCi() ? "CI is set, yet this is missing:" : ""; }

}  // namespace testenv

// Streams its reason like GTEST_SKIP(); returns from the test (or the void helper) either way.
#define SKIP_OR_FAIL_UNDER_CI() \
    return GTEST_MESSAGE_(::testenv::MissingPrefix(), ::testenv::MissingResult())
