// The downloader's file-name rule on link URLs made from arbitrary bytes: no name that could
// leave the folder passes (never empty, ".", "..", nor holding "/" or NUL), and the
// destination made from a name that passes is a file directly inside the folder, whose last
// path component is that name again.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

#include "FileName.h"
#include "FuzzCheck.hpp"
#include "platform/URL.h"

using platform::URL;

namespace {

// Every byte that a URL cannot hold as it is, written as %XX; so any bytes become a URL.
std::string Escaped(const std::string& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // An escape already in the bytes stays one, so that encoded names reach the rule.
        const bool escape = c == '%' && i + 2 < bytes.size() && std::isxdigit(static_cast<unsigned char>(bytes[i + 1])) &&
                            std::isxdigit(static_cast<unsigned char>(bytes[i + 2]));
        const bool plain = c > 0x20 && c < 0x7F && c != '%' && c != '"' && c != '<' && c != '>' && c != '\\' &&
                           c != '^' && c != '`' && c != '{' && c != '|' && c != '}';
        if (escape || plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void CheckLink(const std::optional<URL>& link)
{
    if (!link) return;
    const std::optional<std::string> name = fileNameOf(*link);
    if (!name) return;
    FUZZ_CHECK(!name->empty());
    FUZZ_CHECK(*name != "." && *name != "..");
    FUZZ_CHECK(name->find('/') == std::string::npos);
    FUZZ_CHECK(name->find('\0') == std::string::npos);

    static const URL folder = *URL::fromString("file:///tmp/ARCHICAD%2024/Add-Ons/Drovan%20Kelt/buildups");
    const URL destination = folder.appendingPathComponent(*name);
    FUZZ_CHECK(destination.isFileURL());
    FUZZ_CHECK(destination.path() == folder.path() + "/" + *name);
    const std::filesystem::path written = std::filesystem::path(destination.path()).lexically_normal();
    FUZZ_CHECK(written.parent_path() == std::filesystem::path(folder.path()));
    FUZZ_CHECK(written.filename() == *name);
    FUZZ_CHECK(destination.lastPathComponent() == *name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kFuzzMaxInput) return 0;
    FuzzedDataProvider in(data, size);
    const int prefix = in.ConsumeIntegralInRange(0, 2);
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    static const char* const prefixes[] = {"", "http://127.0.0.1:8080/downloadfile/", "https://portal.test/export/file/json/"};
    // The bytes as the link text itself, and escaped so that every input is a link.
    CheckLink(URL::fromString(prefixes[prefix] + bytes));
    CheckLink(URL::fromString(prefixes[prefix] + Escaped(bytes)));
    return 0;
}
