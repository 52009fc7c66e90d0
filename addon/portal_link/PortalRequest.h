// The one request pattern of the portal reports: a GET whose whole content is its URL.
#ifndef PORTAL_REQUEST_H
#define PORTAL_REQUEST_H

#include <curl/curl.h>

#include <string>

// The library's global initialisation and a new transfer handle; nullptr when the library
// gives none.
CURL* newPortalRequest();
// Sends the request for url on the handle: redirects followed, certificates checked, ended
// after the request time-out. The answer's body goes to standard output.
CURLcode performPortalRequest(CURL* handle, const std::string& url);
// "curl_easy_perform() failed: ..." on standard error for a failed transfer.
void reportTransferFailure(CURLcode result);

#endif
