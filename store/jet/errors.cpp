#include "store/jet/errors.h"

namespace jet::detail {

void failPage(std::uint32_t page, const std::string& what) {
    throw Error("Jet file damaged: page " + std::to_string(page) + ": " + what);
}

void failFile(const std::string& what) { throw Error("not a readable Jet 4 file: " + what); }

void unsupported(const std::string& what) {
    throw UnsupportedError("unsupported Jet file: " + what);
}

}  // namespace jet::detail
