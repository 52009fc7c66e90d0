// The one request pattern of the portal reports: a GET whose whole content is its URL.
#ifndef PORTAL_REQUEST_H
#define PORTAL_REQUEST_H

#include <curl/curl.h>

#include <string>

// The library's global initialisation and a transfer handle for one request; nullptr when the
// library gives none. Inside a press it is the press's one handle, reset, which keeps the
// press's connections and TLS sessions; releasePortalRequest lets go of it.
CURL* newPortalRequest();
void releasePortalRequest(CURL* handle);
// Sends the request for url on the handle: redirects followed, certificates checked, ended
// after the request time-out. Once a transfer of the press has failed nothing more is sent
// and the result is CURLE_ABORTED_BY_CALLBACK. At most answerShownBytes of the answer's body go to standard
// output, then one line says how many bytes were not shown.
CURLcode performPortalRequest(CURL* handle, const std::string& url);
constexpr size_t answerShownBytes = 64 * 1024;

// The portal requests of one press of a page button. They share one transfer handle, and so
// its connections and TLS sessions, and the first request whose transfer fails ends the press: nothing more is sent
// in it, so that a portal that cannot be reached or does not answer holds the host for one
// request time-out and the marker lines not sent wait for the next press. The first press
// opened starts it; presses opened inside it are part of it.
class portalPress {
public:
    portalPress();
    ~portalPress();
    portalPress(const portalPress&) = delete;
    portalPress& operator=(const portalPress&) = delete;
    // Whether a transfer of the open press has failed (never, outside a press).
    static bool Stopped();
    // How many requests of the open press were answered so far.
    static unsigned long Answered();
};

// "curl_easy_perform() failed: ..." on standard error for a failed transfer.
void reportTransferFailure(CURLcode result);

#endif
