// The portal requests: addresses, URLs of percent-encoded segments, and the transfer.
#include "PortalRequest.h"

#include <strings.h>

#include <chrono>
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

typedef std::chrono::steady_clock Clock;
constexpr std::chrono::milliseconds requestTimeout(Int64(TEGULON_REQUEST_TIMEOUT) * 1000);
// The reports run on the host's main thread only.
int openWindows = 0;
Clock::time_point windowEnd;

// What is left of the time of one request: all of it outside a report window.
std::chrono::milliseconds TimeLeft()
{
    if (openWindows == 0) return requestTimeout;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(windowEnd - Clock::now());
    return left < requestTimeout ? left : requestTimeout;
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

portalReportWindow::portalReportWindow()
{
    if (openWindows++ == 0) windowEnd = Clock::now() + requestTimeout;
}

portalReportWindow::~portalReportWindow() { --openWindows; }

bool portalReportWindow::Spent() { return TimeLeft().count() <= 0; }

CURL* newPortalRequest()
{
    curl_global_init(CURL_GLOBAL_ALL);
    return curl_easy_init();
}

// The library's certificate checks stay on; redirects from an https portal stay on https,
// so that no report leaves in the clear; the host waits at most the time-out.
CURLcode performPortalRequest(CURL* handle, const std::string& url)
{
    const std::chrono::milliseconds left = TimeLeft();
    if (left.count() <= 0) return CURLE_OPERATION_TIMEDOUT;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, IsHttps(url) ? "https" : "http,https");
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(left.count()));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    return curl_easy_perform(handle);
}

void reportTransferFailure(CURLcode result)
{
    if (result != CURLE_OK) std::fprintf(stderr, "curl_easy_perform() failed: %s\n", curl_easy_strerror(result));
}
