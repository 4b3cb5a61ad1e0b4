// A store cut at every page boundary and in the middle of every page, and with bytes changed in
// every page's header and row area: each ends in a clean error or in well-formed rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "store/jet/reader.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t kPage = 4096;

// The shipped-shape store when the build made it, else the Access-made files.
std::vector<fs::path> sweepFiles() {
    const fs::path shipped = fs::path(VELTRANO_BINARY_DIR) / "fixtures" / "shipped-shape.mdb";
    if (fs::exists(shipped)) return {shipped};
    std::vector<fs::path> files;
    for (const char* name : {"access2000-types.mdb", "access2003-types.mdb"}) {
        const fs::path p = fs::path(VELTRANO_SHARED_FIXTURES) / "jet4" / name;
        if (fs::exists(p)) files.push_back(p);
    }
    return files;
}

std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Tally {
    std::size_t errors = 0;
    std::size_t readable = 0;
};

// Reads every user table and the catalog; anything but jet::Error or well-formed rows fails.
void readOrFailCleanly(std::vector<std::uint8_t> bytes, const std::string& what, Tally& tally) {
    try {
        const auto db = jet::Database::fromBytes(std::move(bytes));
        auto names = db.tableNames();
        names.emplace_back("MSysObjects");
        for (const auto& name : names) {
            const jet::Table t = db.readTable(name);
            for (const auto& row : t.rows) {
                ASSERT_EQ(row.size(), t.columns.size()) << what << ", table " << name;
            }
        }
        ++tally.readable;
    } catch (const jet::Error& e) {
        ASSERT_NE(std::string(e.what()), "") << what;
        ++tally.errors;
    } catch (const std::exception& e) {
        FAIL() << what << ": escaped as " << typeid(e).name() << ": " << e.what();
    }
}

class Sweep : public testing::Test {
protected:
    void SetUp() override {
        files_ = sweepFiles();
        if (files_.empty())
            GTEST_SKIP() << "neither the shipped-shape store nor the fixtures exist";
    }
    std::vector<fs::path> files_;
};

TEST_F(Sweep, CutAtEveryPageBoundaryAndMidPage) {
    for (const auto& path : files_) {
        const auto whole = readFile(path);
        Tally tally;
        for (std::size_t cut = 0; cut < whole.size(); cut += kPage / 2) {
            std::vector<std::uint8_t> part(whole.begin(),
                                           whole.begin() + static_cast<std::ptrdiff_t>(cut));
            readOrFailCleanly(std::move(part),
                              path.filename().string() + " cut at " + std::to_string(cut), tally);
            if (HasFatalFailure()) return;
        }
        std::printf("%s: %zu cuts, %zu errors, %zu readable\n", path.filename().c_str(),
                    tally.errors + tally.readable, tally.errors, tally.readable);
        EXPECT_GT(tally.errors, 0u);
    }
}

TEST_F(Sweep, ChangedBytesInEveryPageHeaderAndRowArea) {
    // Header bytes that steer the reader: type, free space, owner/next page, row count.
    const std::size_t headerOffsets[] = {0, 2, 4, 5, 6, 12, 13, 14, 15};
    for (const auto& path : files_) {
        auto bytes = readFile(path);
        Tally tally;
        const std::size_t pages = bytes.size() / kPage;
        for (std::size_t p = 0; p < pages; ++p) {
            const std::size_t at[] = {
                p * kPage +
                    (p == 0 ? 0x14 + p % 0x84 : headerOffsets[p % std::size(headerOffsets)]),
                p * kPage + kPage - 1 - (p * 131) % 3000,
            };
            for (const std::size_t i : at) {
                const std::uint8_t old = bytes[i];
                bytes[i] = static_cast<std::uint8_t>(old ^ (0x5A + p % 0x40));
                readOrFailCleanly(
                    bytes, path.filename().string() + " byte " + std::to_string(i) + " changed",
                    tally);
                bytes[i] = old;
                if (HasFatalFailure()) return;
            }
        }
        std::printf("%s: %zu changes, %zu errors, %zu readable\n", path.filename().c_str(),
                    tally.errors + tally.readable, tally.errors, tally.readable);
    }
}

}  // namespace
