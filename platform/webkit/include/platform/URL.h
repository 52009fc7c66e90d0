#pragma once
// URL values: parsed once, kept as the exact text they were made from.

#include <optional>
#include <string>
#include <string_view>

#include "platform/LayerConfig.h"

namespace platform {

class URL {
public:
    // The URL of a text, parsed by GLib's URI parser; the text itself is kept as it is.
    // Relative references are accepted. Characters that a URL does not hold as they are (a
    // blank, "|", bytes beyond ASCII) are percent-encoded in the parts. A "%" that begins no
    // escape is an ordinary character, as web pages and the web engine read it, unless
    // encodingInvalidCharacters is false: then such a text is none. None as well for what no
    // URL can be (a port that is no number, a broken IP literal).
    static std::optional<URL> fromString(std::string_view text, bool encodingInvalidCharacters = true);
    // The file URL of an absolute file system path.
    static URL fileURLWithPath(std::string_view path);

    const std::string& absoluteString() const { return text_; }
    const std::string& scheme() const { return scheme_; }  // lower case; empty for none
    bool hasAuthority() const { return host_.has_value(); }
    std::string host() const { return host_.value_or(""); }  // an IP literal without brackets
    const std::string& percentEncodedPath() const { return path_; }
    std::string path() const;  // percent escapes decoded
    const std::optional<std::string>& query() const { return query_; }        // percent-encoded
    const std::optional<std::string>& fragment() const { return fragment_; }  // percent-encoded
    bool isFileURL() const { return scheme_ == "file"; }

    // The last component of the path, taken after the whole path has been decoded, so that it
    // never holds "/"; a final "/" is ignored, and the query and the fragment are no part of
    // it. Empty when the path has no component.
    std::string lastPathComponent() const;

    // This URL with one more path segment: the component percent-encoded where a path
    // segment needs it, so that a "/" in it stays part of the one segment.
    URL appendingPathComponent(std::string_view component) const;

    bool operator==(const URL& o) const { return text_ == o.text_; }

private:
    std::string text_;
    std::string scheme_, path_;
    std::optional<std::string> userinfo_, host_, query_, fragment_;
    int port_ = -1;
};

enum class URLRequestCachePolicy { useProtocolCachePolicy, reloadIgnoringLocalCacheData };

class URLRequest {
public:
    URLRequest() = default;  // a request without URL
    explicit URLRequest(URL url,
                        URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::useProtocolCachePolicy,
                        double timeoutInterval = config::kDefaultRequestTimeout)
        : url_(std::move(url)), cachePolicy_(cachePolicy), timeoutInterval_(timeoutInterval)
    {
    }

    const std::optional<URL>& url() const { return url_; }
    URLRequestCachePolicy cachePolicy() const { return cachePolicy_; }
    double timeoutInterval() const { return timeoutInterval_; }
    const std::string& httpMethod() const { return method_; }

private:
    std::optional<URL> url_;
    URLRequestCachePolicy cachePolicy_ = URLRequestCachePolicy::useProtocolCachePolicy;
    double timeoutInterval_ = config::kDefaultRequestTimeout;
    std::string method_ = "GET";
};

}  // namespace platform
