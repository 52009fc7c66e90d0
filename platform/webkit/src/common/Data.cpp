/*
 * Loads regular files into shared byte blocks and writes them back, either in place or through an
 * auxiliary file that is renamed over the destination. Both directions first turn the URL into a
 * path. A loaded block is either heap memory or a file mapping; its shared pointer carries the
 * matching release, so the rest of the class need not know which it holds.
 */
#include "platform/Data.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "platform/LayerConfig.h"
#include "platform/URL.h"
#include "TempFiles.h"

namespace platform {
namespace {

// Gives uninitialised memory that the caller fills before handing it on. Size 0 still allocates
// one byte, so the pointer is never null.
std::shared_ptr<const char> heapBlock(std::size_t size)
{
    return std::shared_ptr<const char>(new char[size > 0 ? size : 1], std::default_delete<const char[]>());
}

// The file system path of a file URL; none for another URL or a path no file can have.
std::optional<std::string> filePath(const URL& url)
{
    if (!url.isFileURL()) return std::nullopt;
    std::string path = url.path();
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

// write() may take fewer bytes than asked: if 4 of 10 go out, the loop continues with the other 6.
// On false, errno still belongs to the failed write, and callers rely on that.
bool writeAll(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    // "/a/b" gives "/a", "/b" gives "/", and "b" gives ".".
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// An auxiliary file in the destination's folder, created new with the usual permissions.
int openAuxiliary(const std::string& folder, std::string& auxPath)
{
    static std::atomic<unsigned> counter{0};
    // One generator per thread needs no lock; the counter is shared and therefore atomic.
    thread_local std::mt19937 random{std::random_device{}()};
    return tempfiles::create(auxPath, [&](std::string& name) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            name = folder + "/" + std::string(config::kAtomicWritePrefix) + std::to_string(::getpid()) + "-" +
                   std::to_string(counter++) + "-" + std::to_string(random());
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            // O_EXCL makes an existing name fail with EEXIST, and only then is another name tried;
            // other errors would recur, so they are returned at once.
            if (fd >= 0 || errno != EEXIST) return fd;
        }
        return -1;
    });
}

}  // namespace


Data::Data(const char* bytes, std::size_t size) : bytes_(heapBlock(size)), size_(size)
{
    if (size > 0) std::memcpy(const_cast<char*>(bytes_.get()), bytes, size);
}

std::optional<Data> Data::contentsOfURL(const URL& fileURL)
{
    const auto path = filePath(fileURL);
    if (!path) return std::nullopt;
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // Directories, pipes and devices are refused here, since their st_size does not tell how much
    // there is to read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    Data data;
    std::size_t capacity = static_cast<std::size_t>(st.st_size);
    if (capacity >= config::kMapFileBytes) {
        // A large file is held as its mapped pages: no second copy of the bytes.
        void* map = ::mmap(nullptr, capacity, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (map != MAP_FAILED) {
            ::close(fd);
            // The mapping outlives the closed descriptor. munmap needs the length, so the deleter
            // keeps it. If mmap fails, the read loop below takes over.
            data.bytes_ = std::shared_ptr<const char>(static_cast<const char*>(map),
                                                      [capacity](const char* p) { ::munmap(const_cast<char*>(p), capacity); });
            data.size_ = capacity;
            return data;
        }
    }
    data.bytes_ = heapBlock(capacity);
    // Read to the end, also when the file has grown since fstat: a full buffer is only made
    // bigger when a probe read finds more bytes.
    for (;;) {
        char probe[4096];
        // With st_size 100 and a file grown to 150, the first read fills the buffer and the probe
        // finds 50 more; capacity becomes 100 * 2 + 4096 = 4296, and the next read returns 0. A
        // reported size of 0 starts with the probe.
        const bool full = data.size_ == capacity;
        const ssize_t n = full ? ::read(fd, probe, sizeof probe)
                               : ::read(fd, const_cast<char*>(data.bytes_.get()) + data.size_, capacity - data.size_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        // Also ends a file that shrank: size_ counts the bytes read, not the capacity.
        if (n == 0) break;
        if (full) {
            capacity = capacity * 2 + sizeof probe;
            auto bigger = heapBlock(capacity);
            char* to = const_cast<char*>(bigger.get());
            if (data.size_ > 0) std::memcpy(to, data.bytes_.get(), data.size_);
            std::memcpy(to + data.size_, probe, static_cast<std::size_t>(n));
            data.bytes_ = std::move(bigger);
        }
        data.size_ += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return data;
}

bool Data::writeToURL(const URL& fileURL, bool atomically, std::error_code* error) const
{
    // errno of the step that failed, kept before any clean-up can change it.
    auto failed = [error](int number) {
        if (error != nullptr) *error = std::error_code(number, std::generic_category());
        return false;
    };
    const auto path = filePath(fileURL);
    if (!path) return failed(EINVAL);
    if (!atomically) {
        // O_TRUNC drops the old content first, so a write that fails later leaves a partial file.
        const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return failed(errno);
        if (!writeAll(fd, bytes_.get(), size_)) {
            const int number = errno;
            ::close(fd);
            return failed(number);
        }
        return ::close(fd) == 0 || failed(errno);
    }
    std::string aux;
    // The same folder keeps the rename within one file system.
    const int fd = openAuxiliary(folderOf(*path), aux);
    if (fd < 0) return failed(errno);
    int number = 0;
    if (!writeAll(fd, bytes_.get(), size_)) number = errno;
    // Some file systems report a write error only at close, so this counts as failure too; an
    // earlier error number is kept.
    if (::close(fd) != 0 && number == 0) number = errno;
    if (number != 0) {
        tempfiles::remove(aux);
        return failed(number);
    }
    return tempfiles::renameTo(aux, *path) || failed(errno);
}

}  // namespace platform
