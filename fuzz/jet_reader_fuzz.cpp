// Opens arbitrary bytes as a Jet file, checks every page and reads every table and value; only
// jet::Error may escape the reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/jet/reader.h"

namespace {

void readEverything(const std::uint8_t* data, std::size_t size) {
    try {
        const auto db = jet::Database::fromBytes(std::vector<std::uint8_t>(data, data + size));
        try {
            (void)db.checkPages();
        } catch (const jet::Error&) {
            // a damaged page still leaves the tables to read
        }
        auto names = db.tableNames();
        names.emplace_back("MSysObjects");
        for (const auto& name : names) {
            try {
                (void)db.readTable(name);
            } catch (const jet::Error&) {
                // one damaged table leaves the others readable
            }
        }
        (void)db.readSchema(names.front());
    } catch (const jet::Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readEverything(data, size);
    // Most mutations change the length; the whole pages of the input still reach the deep parts.
    const std::size_t whole = size - size % 4096;
    if (whole != size && whole > 0) readEverything(data, whole);
    return 0;
}
