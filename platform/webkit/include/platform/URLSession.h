#pragma once
// URL sessions with download tasks. The transfers of all sessions run side by side on one
// transfer thread of the process (libcurl's multi interface), so a slow transfer holds back no
// other and a page cannot make the program start a thread per download. The callbacks run on
// that thread, one after another, never on the main thread.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/Object.h"
#include "platform/URL.h"
#include "platform/WebView.h"

namespace platform {

class URLSession;
class URLSessionTask;
class URLSessionDownloadTask;

class URLSessionConfiguration : public Object {
public:
    static std::shared_ptr<URLSessionConfiguration> backgroundSessionConfiguration(std::string identifier);
    const std::string& identifier() const { return identifier_; }

private:
    std::string identifier_;
};

class URLSessionDownloadDelegate {
public:
    virtual ~URLSessionDownloadDelegate() = default;
    // The whole body has arrived in a temporary file, which is removed once this returns.
    virtual void urlSessionDidFinishDownloadingTo(URLSession& session, URLSessionDownloadTask& task,
                                                  const URL& location) = 0;
    // The task has ended: with an error, or none for a transfer that ended normally.
    virtual void urlSessionTaskDidCompleteWithError(URLSession& session, URLSessionTask& task,
                                                    const std::optional<Error>& error) = 0;
};

class URLSessionTask : public Object {
public:
    const URL& originalURL() const { return url_; }
    // Hands the transfer to the transfer thread and returns at once. When that thread cannot be
    // started, the task ends with its error on the thread once a later task has started it, or
    // never; its callbacks never run on the calling thread.
    void resume();

protected:
    URLSessionTask(std::weak_ptr<URLSession> session, URL url) : session_(std::move(session)), url_(std::move(url)) {}

private:
    std::weak_ptr<URLSession> session_;
    URL url_;
    bool resumed_ = false;
};

class URLSessionDownloadTask : public URLSessionTask {
public:
    URLSessionDownloadTask(std::weak_ptr<URLSession> session, URL url) : URLSessionTask(std::move(session), std::move(url)) {}
};

class URLSession : public Object {
public:
    // The session holds its delegate. Delegate queue: none is supported; the callbacks run on
    // the transfer thread.
    static std::shared_ptr<URLSession> create(std::shared_ptr<URLSessionConfiguration> configuration,
                                              std::shared_ptr<URLSessionDownloadDelegate> delegate);

    // An HTTP GET of the URL with the session's default settings: redirects followed,
    // server certificates checked, no content coding asked for; the body is kept as it came.
    std::shared_ptr<URLSessionDownloadTask> downloadTaskWithURL(const URL& url);

    const std::shared_ptr<URLSessionConfiguration>& configuration() const { return configuration_; }
    URLSessionDownloadDelegate& delegate() const { return *delegate_; }

    // Waits until every task resumed in the process so far has run its callbacks; false when
    // the time ran out first.
    static bool waitForAllTasks(std::chrono::milliseconds timeout);

private:
    std::shared_ptr<URLSessionConfiguration> configuration_;
    std::shared_ptr<URLSessionDownloadDelegate> delegate_;
};

}  // namespace platform
