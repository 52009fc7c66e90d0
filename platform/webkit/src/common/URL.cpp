#include "platform/URL.h"

#include <cctype>
#include <cstring>

namespace platform {
namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    return (std::tolower(static_cast<unsigned char>(c)) - 'a') + 10;
}

bool isUnreserved(unsigned char c)
{
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Characters a URL may hold as they are: unreserved, reserved and "%".
bool isURLCharacter(unsigned char c)
{
    return isUnreserved(c) || (c != 0 && std::strchr(":/?#[]@!$&'()*+,;=%", c) != nullptr);
}

bool isSchemeCharacter(unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }

}  // namespace

std::optional<URL> URL::fromString(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!isURLCharacter(c)) return std::nullopt;
        if (c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])))
            return std::nullopt;
    }
    URL url;
    url.text_ = std::string(text);
    const std::string& t = url.text_;

    std::size_t pos = 0;
    if (!t.empty() && std::isalpha(static_cast<unsigned char>(t[0]))) {
        std::size_t i = 1;
        while (i < t.size() && isSchemeCharacter(static_cast<unsigned char>(t[i]))) ++i;
        if (i < t.size() && t[i] == ':') {
            url.schemeLen_ = i;
            pos = i + 1;
        }
    }
    if (t.compare(pos, 2, "//") == 0) {
        url.hasAuthority_ = true;
        url.authorityBegin_ = pos + 2;
        pos = t.find_first_of("/?#", url.authorityBegin_);
        if (pos == std::string::npos) pos = t.size();
    }
    url.pathBegin_ = pos;
    url.pathEnd_ = t.find_first_of("?#", pos);
    if (url.pathEnd_ == std::string::npos) url.pathEnd_ = t.size();
    return url;
}

URL URL::fileURLWithPath(std::string_view path)
{
    std::string text = "file://";
    std::size_t begin = 0;
    while (begin <= path.size()) {
        auto end = path.find('/', begin);
        if (end == std::string_view::npos) end = path.size();
        text += percentEncodePathSegment(path.substr(begin, end - begin));
        if (end < path.size()) text += '/';
        begin = end + 1;
    }
    return *fromString(text);
}

std::string URL::host() const
{
    if (!hasAuthority_) return {};
    std::string authority = text_.substr(authorityBegin_, pathBegin_ - authorityBegin_);
    if (auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    if (!authority.empty() && authority[0] == '[') return authority.substr(0, authority.find(']') + 1);
    return authority.substr(0, authority.find(':'));
}

std::string URL::path() const { return percentDecode(percentEncodedPath()); }

bool URL::isFileURL() const
{
    std::string s = scheme();
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s == "file";
}

std::string URL::lastPathComponent() const
{
    std::string_view p(text_.data() + pathBegin_, pathEnd_ - pathBegin_);
    while (!p.empty() && p.back() == '/') p.remove_suffix(1);
    const auto slash = p.rfind('/');
    return percentDecode(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

URL URL::appendingPathComponent(std::string_view component) const
{
    std::string text = text_.substr(0, pathEnd_);
    if (text.empty() || text.back() != '/') text += '/';
    text += percentEncodePathSegment(component);
    text += text_.substr(pathEnd_);
    // Every character of the result is a URL character, so this always parses.
    return *fromString(text);
}

std::string URL::percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string URL::percentEncodePathSegment(std::string_view text)
{
    static const char* const digits = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c) || (c != 0 && std::strchr("!$&'()*+,;=:@", c) != nullptr)) {
            out += ch;
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

}  // namespace platform
