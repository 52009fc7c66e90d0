#pragma once
// URL values: parsed once, kept as the exact text they were made from.

#include <optional>
#include <string>
#include <string_view>

#include "platform/LayerConfig.h"

namespace platform {

class URL {
public:
    // None when the text is no well-formed URL (a character that a URL never holds, such as a
    // blank, or a "%" not followed by two hex digits). Relative references are accepted.
    static std::optional<URL> fromString(std::string_view text);
    // The file URL of an absolute file system path.
    static URL fileURLWithPath(std::string_view path);

    const std::string& absoluteString() const { return text_; }
    std::string scheme() const { return text_.substr(0, schemeLen_); }  // as written
    bool hasAuthority() const { return hasAuthority_; }
    std::string host() const;
    std::string percentEncodedPath() const { return text_.substr(pathBegin_, pathEnd_ - pathBegin_); }
    std::string path() const;  // percent escapes decoded
    bool isFileURL() const;

    // The last segment of the path (a final "/" ignored), percent escapes decoded afterwards;
    // empty when the path has no segment. Query and fragment are no part of it.
    std::string lastPathComponent() const;

    // This URL with one more path segment: the component percent-encoded where a path
    // segment needs it, so that a "/" in it stays part of the one segment.
    URL appendingPathComponent(std::string_view component) const;

    bool operator==(const URL& o) const { return text_ == o.text_; }

    static std::string percentDecode(std::string_view text);
    static std::string percentEncodePathSegment(std::string_view text);

private:
    std::string text_;
    std::size_t schemeLen_ = 0;  // 0: no scheme
    bool hasAuthority_ = false;
    std::size_t authorityBegin_ = 0, pathBegin_ = 0, pathEnd_ = 0;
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
