// The portal requests: addresses, URLs of percent-encoded segments, and the transfer.
#include "PortalRequest.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "PortalLink.h"
#include "TegulonSettings.h"

namespace {

std::string Setting(const char* variable, const char* builtIn)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? std::string(value) : std::string(builtIn);
}

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool IsDotsOnly(const std::string& datum)
{
    return !datum.empty() && datum.find_first_not_of('.') == std::string::npos;
}

bool IsHttps(const std::string& url)
{
    return strncasecmp(url.c_str(), "https://", 8) == 0;
}

// The press under way; the reports run on the host's main thread only.
struct PressState {
    int depth = 0;
    CURL* handle = nullptr;   // the transfer handle of every request of the press
    bool stopped = false;
    unsigned long answered = 0;
} press;

// The answer's body on standard output, cut after answerShownBytes.
struct AnswerSink {
    size_t shown = 0;
    unsigned long long hidden = 0;
    char last = '\n';
};

size_t ShowAnswer(char* data, size_t size, size_t count, void* user)
{
    AnswerSink& sink = *static_cast<AnswerSink*>(user);
    const size_t bytes = size * count;
    const size_t show = std::min(bytes, answerShownBytes - sink.shown);
    if (show > 0) {
        std::fwrite(data, 1, show, stdout);
        sink.shown += show;
        sink.last = data[show - 1];
    }
    sink.hidden += bytes - show;
    return bytes;
}

void SayWhatWasNotShown(const AnswerSink& sink)
{
    if (sink.hidden == 0) return;
    std::printf("%sportal answer cut after %zu bytes: %llu more bytes not shown\n", sink.last == '\n' ? "" : "\n",
                sink.shown, sink.hidden);
    std::fflush(stdout);
}

}  // namespace

std::string portalAddress()
{
    return Setting("TEGULON_PORTAL_URL", TEGULON_PORTAL_URL_DEFAULT);
}

std::string websiteAddress()
{
    return Setting("TEGULON_WEBSITE_URL", TEGULON_WEBSITE_URL_DEFAULT);
}

// "." and ".." would be taken as path steps, so a datum of dots only has every dot encoded.
std::string encodeSegment(const std::string& datum)
{
    static const char hex[] = "0123456789ABCDEF";
    const bool dotsOnly = IsDotsOnly(datum);
    std::string out;
    out.reserve(datum.size() * 3);
    for (unsigned char c : datum) {
        if (IsUnreserved(c) && !(dotsOnly && c == '.')) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string requestUrl(const char* endpoint, const std::vector<std::string>& data)
{
    std::string url = portalAddress() + endpoint;
    for (size_t i = 0; i < data.size(); ++i) {
        if (i > 0) url += '/';
        url += encodeSegment(data[i]);
    }
    return url;
}

std::string sizeText(double size)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << size;
    return out.str();
}

portalPress::portalPress()
{
    if (press.depth++ > 0) return;
    press.stopped = false;
    press.answered = 0;
}

portalPress::~portalPress()
{
    if (--press.depth > 0) return;
    if (press.handle != nullptr) curl_easy_cleanup(press.handle);
    press.handle = nullptr;
}

bool portalPress::Stopped() { return press.depth > 0 && press.stopped; }

unsigned long portalPress::Answered() { return press.answered; }

CURL* newPortalRequest()
{
    curl_global_init(CURL_GLOBAL_ALL);
    if (press.depth == 0) return curl_easy_init();
    // A reset handle keeps its connections and TLS sessions.
    if (press.handle != nullptr) curl_easy_reset(press.handle);
    else press.handle = curl_easy_init();
    return press.handle;
}

void releasePortalRequest(CURL* handle)
{
    if (handle != press.handle) curl_easy_cleanup(handle);
}

// The library's certificate checks stay on; redirects from an https portal stay on https,
// so that no report leaves in the clear; the host waits at most the time-out.
CURLcode performPortalRequest(CURL* handle, const std::string& url)
{
    if (portalPress::Stopped()) return CURLE_ABORTED_BY_CALLBACK;
    AnswerSink sink;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 30L);   // a redirect loop is a failed transfer
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, IsHttps(url) ? "https" : "http,https");
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string authorities = Setting("TEGULON_PORTAL_CA_FILE", "");
    if (!authorities.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, authorities.c_str());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, long(TEGULON_REQUEST_TIMEOUT));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &ShowAnswer);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    const CURLcode result = curl_easy_perform(handle);
    SayWhatWasNotShown(sink);
    if (press.depth > 0) {
        if (result == CURLE_OK) {
            ++press.answered;
        } else {
            press.stopped = true;
        }
    }
    return result;
}

void reportTransferFailure(CURLcode result)
{
    if (result != CURLE_OK) std::fprintf(stderr, "curl_easy_perform() failed: %s\n", curl_easy_strerror(result));
}
