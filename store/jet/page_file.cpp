#include "store/jet/page_file.h"

#include <string>

#include "store/jet/errors.h"

namespace jet::detail {

PageFile::PageFile(FileBuffer bytes)
    : bytes_(std::move(bytes)), pageCount_(static_cast<std::uint32_t>(bytes_.size() / kPageSize)) {}

ByteSpan PageFile::page(std::uint32_t page, std::uint32_t from) const {
    if (page >= pageCount_) {
        failPage(from, "refers to page " + std::to_string(page) + ", past the end of the file (" +
                           std::to_string(pageCount_) + " pages)");
    }
    return bytes_.bytes().subspan(static_cast<std::size_t>(page) * kPageSize, kPageSize);
}

}  // namespace jet::detail
