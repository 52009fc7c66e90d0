#include "platform/URL.h"

#include <glib.h>

#include <algorithm>

namespace platform {
namespace {

// Takes a text that GLib allocated.
std::optional<std::string> taken(char* text)
{
    if (text == nullptr) return std::nullopt;
    std::string out(text);
    g_free(text);
    return out;
}

bool beginsEscape(std::string_view text, std::size_t i)
{
    return i + 2 < text.size() && g_ascii_isxdigit(text[i + 1]) && g_ascii_isxdigit(text[i + 2]);
}

// Every "%" that begins no escape written "%25": the web's reading of such a "%" as an
// ordinary character, in the form that GLib's parser takes.
std::string escapingLonePercents(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '%' && !beginsEscape(text, i)) out += "25";
    }
    return out;
}

// Bytes percent-encoded but for the unreserved characters and those given. GLib's encoder
// lets a NUL byte through whenever some characters are allowed, so NUL is written "%00" here.
std::string escaped(std::string_view bytes, const char* allowed)
{
    std::string out;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = std::min(bytes.find('\0', begin), bytes.size());
        char* piece = g_uri_escape_bytes(reinterpret_cast<const guint8*>(bytes.data() + begin), end - begin, allowed);
        out += piece;
        g_free(piece);
        if (end == bytes.size()) return out;
        out += "%00";
        begin = end + 1;
    }
}

}  // namespace

std::optional<URL> URL::fromString(std::string_view text, bool encodingInvalidCharacters)
{
    // The parser reads a C string: a NUL byte would end the text early.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string input = encodingInvalidCharacters ? escapingLonePercents(text) : std::string(text);
    char *scheme = nullptr, *userinfo = nullptr, *host = nullptr, *path = nullptr, *query = nullptr,
         *fragment = nullptr;
    int port = -1;
    if (!g_uri_split(input.c_str(), G_URI_FLAGS_ENCODED, &scheme, &userinfo, &host, &port, &path, &query, &fragment,
                     nullptr))
        return std::nullopt;
    URL url;
    url.text_ = std::string(text);
    url.scheme_ = taken(scheme).value_or("");
    url.userinfo_ = taken(userinfo);
    url.host_ = taken(host);
    url.port_ = port;
    url.path_ = taken(path).value_or("");
    url.query_ = taken(query);
    url.fragment_ = taken(fragment);
    return url;
}

URL URL::fileURLWithPath(std::string_view path)
{
    // Only whole escapes and characters a path holds: this always parses.
    return *fromString("file://" + escaped(path, G_URI_RESERVED_CHARS_ALLOWED_IN_PATH), false);
}

std::string URL::path() const
{
    GBytes* bytes = g_uri_unescape_bytes(path_.c_str(), static_cast<gssize>(path_.size()), nullptr, nullptr);
    // A parsed path holds only whole escapes, so it always decodes.
    if (bytes == nullptr) return path_;
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string out = data != nullptr ? std::string(data, size) : std::string();
    g_bytes_unref(bytes);
    return out;
}

std::string URL::lastPathComponent() const
{
    std::string p = path();
    while (!p.empty() && p.back() == '/') p.pop_back();
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

URL URL::appendingPathComponent(std::string_view component) const
{
    std::string newPath = path_;
    if (newPath.empty() || newPath.back() != '/') newPath += '/';
    newPath += escaped(component, G_URI_RESERVED_CHARS_ALLOWED_IN_PATH_ELEMENT);
    auto cText = [](const std::optional<std::string>& s) { return s ? s->c_str() : nullptr; };
    char* joined = g_uri_join(G_URI_FLAGS_ENCODED, scheme_.empty() ? nullptr : scheme_.c_str(), cText(userinfo_),
                              cText(host_), port_, newPath.c_str(), cText(query_), cText(fragment_));
    const std::string text = taken(joined).value_or("");
    // Parts that parsed once, joined with an encoded segment: this always parses.
    return *fromString(text, false);
}

}  // namespace platform
