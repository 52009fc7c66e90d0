// The one request pattern of the portal reports: a GET whose whole content is its URL.
#ifndef PORTAL_REQUEST_H
#define PORTAL_REQUEST_H

#include <curl/curl.h>

#include <string>

// The library's global initialisation and a new transfer handle; nullptr when the library
// gives none.
CURL* newPortalRequest();
// Sends the request for url on the handle: redirects followed, certificates checked, ended
// after the request time-out, or at the end of the open report window; once that is spent
// nothing is sent and the result is a time-out. The answer's body goes to standard output.
CURLcode performPortalRequest(CURL* handle, const std::string& url);
// The portal requests of one button press share one request time-out in all, so that a
// portal that does not answer holds the host no longer than one request would. The
// first window opened starts the time; windows opened inside it share it.
class portalReportWindow {
public:
    portalReportWindow();
    ~portalReportWindow();
    portalReportWindow(const portalReportWindow&) = delete;
    portalReportWindow& operator=(const portalReportWindow&) = delete;
    // Whether the time of the open window is spent (never, outside a window).
    static bool Spent();
};

// "curl_easy_perform() failed: ..." on standard error for a failed transfer.
void reportTransferFailure(CURLcode result);

#endif
