// The bytes of a database file, held once and shared by copies of the database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace jet::detail {

class FileBuffer {
public:
    FileBuffer() = default;
    explicit FileBuffer(std::vector<std::uint8_t> bytes);
    // Reads the whole file. Large files go into memory backed by huge pages where the system
    // offers them, which saves thousands of page faults on a store of several megabytes.
    static FileBuffer read(const std::filesystem::path& path);

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    std::size_t size() const { return size_; }

private:
    std::shared_ptr<const void> owner_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace jet::detail
