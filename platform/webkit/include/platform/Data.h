#pragma once
// A block of bytes held whole in memory.

#include <cstddef>
#include <memory>
#include <optional>
#include <system_error>

namespace platform {

class URL;

class Data {
public:
    Data() = default;
    Data(const char* bytes, std::size_t size);

    // The whole file behind a file URL, or none when it cannot be read.
    static std::optional<Data> contentsOfURL(const URL& fileURL);

    // Writes the bytes to a file URL. Atomically: to an auxiliary file in the same folder,
    // which then replaces the destination in one step, so a reader sees the old file or the
    // new one, never a part. A missing folder is not created. On failure, error (when given)
    // says why.
    bool writeToURL(const URL& fileURL, bool atomically, std::error_code* error = nullptr) const;

    const char* bytes() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

private:
    // Heap memory, or a large file's pages mapped read-only.
    std::shared_ptr<const char> bytes_;
    std::size_t size_ = 0;
};

}  // namespace platform
