// base64_decode and a marker line to its user id, against a reference computation written
// here: decoding in groups of four, the number read from its digit text, the scramble undone
// in 64-bit arithmetic and wrapped to 32 bits.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "Environment_Control.h"
#include "FuzzCheck.hpp"
#include "PortalLink.h"

namespace {

const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Decodes the longest prefix of alphabet characters: each group of four gives three bytes,
// a final group of three gives two, of two gives one, of one gives nothing.
std::string ReferenceDecode(const std::string& text)
{
    std::string digits;
    for (char c : text) {
        const auto pos = kAlphabet.find(c);
        if (pos == std::string::npos) break;
        digits += char(pos);
    }
    std::string out;
    for (size_t i = 0; i < digits.size(); i += 4) {
        const size_t n = std::min<size_t>(4, digits.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) group = group << 6 | (k < n ? uint32_t(digits[i + k]) : 0u);
        const char bytes[3] = {char(group >> 16), char(group >> 8), char(group)};
        out.append(bytes, n == 4 ? 3 : n - 1);
    }
    return out;
}

std::string ReferenceEncode(const std::string& bytes, bool pad)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k) group = group << 8 | (k < n ? uint8_t(bytes[i + k]) : 0u);
        for (size_t k = 0; k <= n; ++k) out += kAlphabet[(group >> (18 - 6 * k)) & 63];
        if (pad) out.append(3 - n, '=');
    }
    return out;
}

// The decimal number at the start of a text: blanks skipped, one sign, the digits; none is 0;
// beyond the 32-bit range the nearest 32-bit value.
int32_t ReferenceNumber(const std::string& text)
{
    size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos) return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    std::string digits;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (!(digits.empty() && text[i] == '0')) digits += text[i];
    const std::string limit = negative ? "2147483648" : "2147483647";
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
        return negative ? INT32_MIN : INT32_MAX;
    const int64_t magnitude = digits.empty() ? 0 : std::stoll(digits);
    return int32_t(negative ? -magnitude : magnitude);
}

int32_t Wrap(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

int32_t ReferenceDownloadUserId(int32_t number)
{
    return Wrap(int64_t(Wrap(int64_t(number) - int64_t(TEGULON_DOWNLOAD_OFFSET))) / int64_t(TEGULON_DOWNLOAD_DIVISOR));
}

int32_t ReferenceCalculationUserId(int32_t number) { return Wrap(int64_t(number) / int64_t(TEGULON_CALC_DIVISOR)); }

void CheckLine(const std::string& line)
{
    const std::string decoded = base64_decode(line);
    FUZZ_CHECK(decoded == ReferenceDecode(line));
    const int32_t number = markerNumber(line);
    FUZZ_CHECK(number == ReferenceNumber(decoded));
    FUZZ_CHECK(downloadUserId(line) == ReferenceDownloadUserId(number));
    FUZZ_CHECK(calculationUserId(line) == ReferenceCalculationUserId(number));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kFuzzMaxInput) return 0;
    FuzzedDataProvider in(data, size);

    // A marker line written by the portal: the base64 text of a number's decimal text, with
    // or without pad characters, maybe with a carriage return and more after it.
    const int32_t number = in.ConsumeIntegral<int32_t>();
    const bool pad = in.ConsumeBool();
    const std::string tail = in.ConsumeBool() ? "\r" : "";
    const std::string line = ReferenceEncode(std::to_string(number), pad) + tail;
    CheckLine(line);
    FUZZ_CHECK(markerNumber(line) == number);

    // Arbitrary bytes: as a line, and encoded, which must decode back whole.
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    CheckLine(bytes);
    const std::string encoded = ReferenceEncode(bytes, pad);
    FUZZ_CHECK(base64_decode(encoded) == bytes);
    // Whatever follows the first byte outside the alphabet changes nothing.
    FUZZ_CHECK(base64_decode(encoded + "=" + bytes) == bytes);
    CheckLine(encoded + tail);
    return 0;
}
