/*
 * Implements the 16-byte identifier: creating, comparing, reading and writing it as text.
 * FromString and ToUniString share the kOrder table, so text that is read and written again comes
 * back the same apart from letter case and braces.
 */
#include "GSRoot.hpp"

#include <cstdio>
#include <cstring>
#include <random>

namespace GS {

Guid::Guid() { Clear(); }

Guid::Guid(const char* text)
{
    // Text that cannot be read gives the null Guid instead of an error.
    if (!FromString(text)) Clear();
}

void Guid::Clear() { std::memset(bytes, 0, sizeof bytes); }

bool Guid::IsNull() const
{
    for (UInt8 b : bytes)
        if (b != 0) return false;
    return true;
}

void Guid::Generate()
{
    // One generator per thread, seeded once, so threads need no lock.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    const UInt64 a = rng(), b = rng();
    std::memcpy(bytes, &a, 8);
    std::memcpy(bytes + 8, &b, 8);
    bytes[6] = UInt8((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = UInt8((bytes[8] & 0x3F) | 0x80);  // variant 1
}

// Text layout xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx; the first three groups are stored
// little-endian, as the host's identity record holds them in its numeric fields.
static const int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

bool Guid::FromString(const char* text)
{
    if (text == nullptr) return false;
    std::string t(text);
    // A form in braces is 38 characters long; the braces are dropped.
    if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
    if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-') return false;
    std::string hex;
    for (char c : t)
        if (c != '-') hex += c;
    // Digits are collected here first, so a bad one leaves the Guid unchanged.
    UInt8 parsed[16];
    for (int i = 0; i < 16; ++i) {
        unsigned v = 0;
        for (int k = 0; k < 2; ++k) {
            // An extra dash leaves fewer than 32 digits; the string's closing zero is then read
            // and refused as a digit.
            const char c = hex[size_t(2 * i + k)];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= unsigned(c - 'A' + 10);
            else return false;
        }
        parsed[i] = UInt8(v);
    }
    // For text starting 01020304, 01 goes to bytes[3] and 04 to bytes[0].
    for (int i = 0; i < 16; ++i) bytes[kOrder[i]] = parsed[i];
    return true;
}

UniString Guid::ToUniString() const
{
    // 32 digits, 4 dashes and the closing zero.
    char out[37];
    char* p = out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) *p++ = '-';
        std::snprintf(p, 3, "%02x", bytes[kOrder[i]]);
        p += 2;
    }
    *p = 0;
    return UniString(out);
}

bool Guid::operator==(const Guid& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }

}  // namespace GS
