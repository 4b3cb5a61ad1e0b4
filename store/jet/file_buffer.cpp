#include "store/jet/file_buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "store/jet/types.h"

namespace jet::detail {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void failIo(const std::filesystem::path& path, const char* what) {
    throw Error(std::string("cannot ") + what + " " + path.string() + ": " + std::strerror(errno));
}

void readAll(int fd, std::uint8_t* into, std::size_t size, const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, into + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failIo(path, "read");
        if (n == 0) throw Error("cannot read " + path.string() + ": it shrank while being read");
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

FileBuffer::FileBuffer(std::vector<std::uint8_t> bytes) {
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    data_ = owned->data();
    size_ = owned->size();
    owner_ = std::move(owned);
}

FileBuffer FileBuffer::read(const std::filesystem::path& path) {
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) failIo(path, "open");
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) failIo(path, "read");
    if (!S_ISREG(st.st_mode)) throw Error("cannot read " + path.string() + ": not a regular file");
    const auto size = static_cast<std::size_t>(st.st_size);

    if (size >= kHugePage) {
        // An aligned anonymous mapping, offered to the kernel for huge pages.
        const std::size_t length = (size + kHugePage - 1) / kHugePage * kHugePage + kHugePage;
        void* map =
            ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map != MAP_FAILED) {
            std::shared_ptr<const void> owner(
                map, [length](const void* p) { ::munmap(const_cast<void*>(p), length); });
            const auto base = reinterpret_cast<std::uintptr_t>(map);
            auto* aligned =
                reinterpret_cast<std::uint8_t*>((base + kHugePage - 1) / kHugePage * kHugePage);
#ifdef MADV_HUGEPAGE
            ::madvise(aligned, length - kHugePage, MADV_HUGEPAGE);
#endif
            readAll(fd.get(), aligned, size, path);
            FileBuffer b;
            b.owner_ = std::move(owner);
            b.data_ = aligned;
            b.size_ = size;
            return b;
        }
    }
    std::vector<std::uint8_t> bytes(size);
    readAll(fd.get(), bytes.data(), size, path);
    return FileBuffer(std::move(bytes));
}

}  // namespace jet::detail
