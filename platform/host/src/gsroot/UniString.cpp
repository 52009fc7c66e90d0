#include "GSRoot.hpp"

#include <cstring>

namespace {

// Decodes one UTF-8 sequence at text[i]; invalid bytes stand for themselves.
UInt32 DecodeAt(const std::string& text, size_t& i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + extra >= text.size()) {
        ++i;
        return c;
    }
    UInt32 cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    return cp;
}

void Encode(UInt32 cp, std::string& out)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at text[i], or 0 when it is not one
// (overlong forms, surrogates and values beyond U+10FFFF included).
size_t WellFormedAt(const std::string& text, size_t i)
{
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = at(i);
    if (c < 0x80) return 1;
    size_t extra;
    unsigned char low = 0x80, high = 0xBF;   // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + extra >= text.size()) return 0;
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    for (size_t k = 2; k <= extra; ++k)
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    return extra + 1;
}

// The text in the host's Unicode form: every byte that does not belong to a well-formed
// UTF-8 sequence becomes U+FFFD, so that text is stored as it will be written and read back.
// A text that is well-formed already, nearly every one, is left as it is.
void MakeWellFormed(std::string& text)
{
    size_t i = 0;
    // ASCII, nearly every text, eight bytes at a time.
    for (UInt64 word; i + sizeof word <= text.size(); i += sizeof word) {
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & 0x8080808080808080ULL) break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    while (i < text.size()) {
        const size_t n = WellFormedAt(text, i);
        if (n == 0) break;
        i += n;
    }
    if (i == text.size()) return;
    std::string out(text, 0, i);
    while (i < text.size()) {
        const size_t n = WellFormedAt(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    text.swap(out);
}

// Letter case of the Latin letters (ASCII, Latin-1 and Latin Extended-A).
UInt32 Lower(UInt32 cp)
{
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) return cp + 0x20;
    if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x131 && cp != 0x138 && cp != 0x149 && cp != 0x17F) {
        const bool evenUpper = (cp < 0x139) || (cp > 0x148 && cp < 0x179);
        if (evenUpper ? (cp % 2 == 0) : (cp % 2 == 1)) return cp + 1;
    }
    return cp;
}

UInt32 Upper(UInt32 cp)
{
    if ((cp >= 'a' && cp <= 'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)) return cp - 0x20;
    if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x131 && cp != 0x138 && cp != 0x149 && cp != 0x17F) {
        const bool evenUpper = (cp < 0x139) || (cp > 0x148 && cp < 0x179);
        if (evenUpper ? (cp % 2 == 1) : (cp % 2 == 0)) return cp - 1;
    }
    return cp;
}

std::string MapCase(const std::string& text, UInt32 (*map)(UInt32))
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const UInt32 cp = DecodeAt(text, i);
        const UInt32 mapped = map(cp);
        if (mapped == cp)
            out.append(text, start, i - start);
        else
            Encode(mapped, out);
    }
    return out;
}

}  // namespace

namespace GS {

// Both character codes of this platform are UTF-8; what is not well-formed UTF-8 is
// replaced here, once, where text enters the host.
UniString::UniString(const char* t, GSCharCode) : text(t != nullptr ? t : "") { MakeWellFormed(text); }
UniString::UniString(const std::string& t, GSCharCode) : text(t) { MakeWellFormed(text); }

UniString::CStr UniString::ToCStr(GSCharCode) const
{
    return CStr(text);
}

UInt32 UniString::GetLength() const
{
    UInt32 n = 0;
    for (size_t i = 0; i < text.size(); ++n) DecodeAt(text, i);
    return n;
}

UInt32 UniString::ReplaceAll(const UniString& from, const UniString& to)
{
    if (from.text.empty()) return 0;
    std::string out;
    UInt32 count = 0;
    size_t pos = 0;
    for (;;) {
        const size_t hit = text.find(from.text, pos);
        if (hit == std::string::npos) break;
        out.append(text, pos, hit - pos);
        out += to.text;
        pos = hit + from.text.size();
        ++count;
    }
    out.append(text, pos, std::string::npos);
    text.swap(out);
    return count;
}

UniString UniString::ToLowerCase() const
{
    return UniString(MapCase(text, Lower), CC_UTF8);
}

UniString UniString::ToUpperCase() const
{
    return UniString(MapCase(text, Upper), CC_UTF8);
}

bool UniString::IsEqual(const UniString& other, CaseComparison cs) const
{
    if (cs == CaseSensitive) return text == other.text;
    return ToLowerCase().text == other.ToLowerCase().text;
}

Int32 UniString::Compare(const UniString& other) const
{
    const int c = text.compare(other.text);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

GSException::GSException(const UniString& m, const char* f, UInt32 l, const GSException* cause, GSErrCode i)
    : message(m), file(f != nullptr ? f : ""), line(l), hasCause(cause != nullptr), id(i)
{
}

GSException::~GSException() = default;

}  // namespace GS
