// The URL segments of the portal reports: every datum becomes exactly one path segment of
// unreserved characters and %XX escapes (never "." or ".."), which percent-decodes back to
// the datum; a request URL splits back into its data.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "FuzzCheck.hpp"
#include "PortalLink.h"

namespace {

bool IsUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower case is no part of the encoding
}

// Checks that the text is one well-formed segment and returns it decoded.
std::string DecodeSegment(const std::string& segment)
{
    FUZZ_CHECK(segment != "." && segment != "..");
    std::string out;
    for (size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] == '%') {
            FUZZ_CHECK(i + 2 < segment.size());
            const int high = HexDigit(segment[i + 1]), low = HexDigit(segment[i + 2]);
            FUZZ_CHECK(high >= 0 && low >= 0);
            const char c = char(high * 16 + low);
            // Escaped only where it must be: an unreserved character outside a dots-only datum.
            FUZZ_CHECK(!IsUnreserved(c) || c == '.');
            out += c;
            i += 2;
        } else {
            FUZZ_CHECK(IsUnreserved(segment[i]));
            out += segment[i];
        }
    }
    return out;
}

void CheckDatum(const std::string& datum)
{
    const std::string segment = encodeSegment(datum);
    FUZZ_CHECK(DecodeSegment(segment) == datum);
    // A dot is escaped exactly when the datum is dots only.
    const bool dotsOnly = !datum.empty() && datum.find_first_not_of('.') == std::string::npos;
    FUZZ_CHECK((segment.find("%2E") != std::string::npos) == dotsOnly);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kFuzzMaxInput) return 0;
    FuzzedDataProvider in(data, size);
    std::vector<std::string> datums;
    const size_t count = in.ConsumeIntegralInRange<size_t>(1, 4);
    for (size_t i = 0; i + 1 < count; ++i) datums.push_back(in.ConsumeRandomLengthString(256));
    datums.push_back(in.ConsumeRemainingBytesAsString());
    for (const std::string& datum : datums) CheckDatum(datum);

    // The request URL: the address, the endpoint, then one segment per datum.
    const std::string head = portalAddress() + "/setProjectBuildup/";
    const std::string url = requestUrl("/setProjectBuildup/", datums);
    FUZZ_CHECK(url.compare(0, head.size(), head) == 0);
    std::vector<std::string> segments(1);
    for (size_t i = head.size(); i < url.size(); ++i) {
        if (url[i] == '/')
            segments.emplace_back();
        else
            segments.back() += url[i];
    }
    FUZZ_CHECK(segments.size() == datums.size());
    for (size_t i = 0; i < datums.size(); ++i) FUZZ_CHECK(DecodeSegment(segments[i]) == datums[i]);
    return 0;
}
