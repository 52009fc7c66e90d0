#pragma once
// Fetches the file behind one intercepted portal link in a URL session of its own and stores
// it, under the link's last path component, in the folder of the link's kind.

#include <memory>
#include <optional>
#include <string>

#include "platform/Object.h"
#include "platform/URL.h"
#include "platform/URLSession.h"

// The link kind of the download started last: "" before any, then "buildup", "download" or
// "calculations". Written and read on the main thread only.
extern std::string downloadType;

class Downloader : public platform::Object, public platform::URLSessionDownloadDelegate {
public:
    explicit Downloader(std::shared_ptr<platform::Object> object);

    const std::optional<platform::URL>& url() const { return url_; }
    void setUrl(std::optional<platform::URL> url) { url_ = std::move(url); }
    const std::shared_ptr<platform::Object>& yourOwnObject() const { return yourOwnObject_; }
    void setYourOwnObject(std::shared_ptr<platform::Object> object) { yourOwnObject_ = std::move(object); }

    void urlSessionDidFinishDownloadingTo(platform::URLSession& session, platform::URLSessionDownloadTask& task,
                                          const platform::URL& location) override;
    void urlSessionTaskDidCompleteWithError(platform::URLSession& session, platform::URLSessionTask& task,
                                            const std::optional<platform::Error>& error) override;

    // Start the download of a link and return at once; the same for both.
    void download(const platform::URL& url);
    void download2(const platform::URL& url);

private:
    // A progress method under a name no session calls.
    void URLSession(platform::URLSession& session, platform::URLSessionDownloadTask& downloadTask,
                    long long didWriteData, long long totalBytesWritten, long long totalBytesExpectedToWrite);
    void start(const platform::URL& url);

    std::optional<platform::URL> url_;
    std::shared_ptr<platform::Object> yourOwnObject_;
    std::string kind_;  // the link kind recorded at the start
};
