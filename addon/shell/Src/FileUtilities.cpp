// Small file and text utilities of the import and the portal link.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "Environment_Control.h"

namespace {

// Opens a path for reading without waiting for a writer (a named pipe would block an
// ordinary open); -1 unless it is a regular file.
int OpenRegular(const char* path, struct stat* info)
{
    if (path == nullptr) return -1;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    if (fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool is_file_exist(const char* fileName)
{
    struct stat info;
    const int fd = OpenRegular(fileName, &info);
    if (fd < 0) return false;
    close(fd);
    return true;
}

int open_regular_file(const char* path)
{
    struct stat info;
    return OpenRegular(path, &info);
}

bool read_regular_file(const char* path, std::string& content, fileIdentity* identity)
{
    struct stat info;
    const int fd = OpenRegular(path, &info);
    if (fd < 0) return false;
    // Closed however the reading ends, a failed allocation included.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    content.clear();
    // Room for the whole file at once, so that a large one is not copied as it grows.
    content.reserve(size_t(info.st_size));
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            content.append(buffer, size_t(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ok = false;
            break;
        }
    }
    if (ok && identity != nullptr) *identity = fileIdentity{UInt64(info.st_dev), UInt64(info.st_ino)};
    return ok;
}

bool is_same_file(const char* path, const fileIdentity& identity)
{
    struct stat info;
    return stat(path, &info) == 0 && UInt64(info.st_dev) == identity.device && UInt64(info.st_ino) == identity.inode;
}

// ASCII only: bytes of UTF-8 sequences stay as they are.
void to_lower(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c + 0x20);
}

void to_upper(std::string& text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 0x20);
}

std::string escape_quotes(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Standard base64; decoding stops silently at the first byte outside the alphabet.
std::string base64_decode(const std::string& in)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    int table[256];
    for (int& t : table) t = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;

    std::string out;
    UInt32 buffer = 0;
    int bits = -8;
    for (unsigned char c : in) {
        if (table[c] == -1) break;
        buffer = (buffer << 6) + UInt32(table[c]);
        bits += 6;
        if (bits >= 0) {
            out.push_back(char((buffer >> bits) & 0xFF));
            bits -= 8;
        }
    }
    return out;
}

Int32 getdir(std::string dir, std::vector<std::string>& files)
{
    DIR* dp = opendir(dir.c_str());
    if (dp == nullptr) {
        const int err = errno;
        std::cout << "Error(" << err << ") opening " << dir << std::endl;
        return err;
    }
    while (dirent* entry = readdir(dp)) files.push_back(std::string(entry->d_name));
    closedir(dp);
    return 0;
}

std::vector<std::string> explode(const std::string& text, char delimiter)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string field; std::getline(in, field, delimiter);) result.push_back(field);
    return result;
}

void timer_start(std::function<void()> action, UInt32 interval)
{
    std::thread([action, interval]() {
        while (timerStop.load() == 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(interval);
            action();
            std::this_thread::sleep_until(deadline);
        }
    }).detach();
}
