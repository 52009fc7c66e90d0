#pragma once
// URL sessions with download tasks. The tasks of all sessions run on a bounded number of
// workers shared by the whole process; the tasks of one session run one after the other, and
// their callbacks run on the worker, never on the main thread.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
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
    // Queues the transfer on its session. When no worker can be started for it, the task ends
    // at once, on the calling thread, with its completed-with-error callback.
    void resume();

protected:
    URLSessionTask(std::weak_ptr<URLSession> session, URL url) : session_(std::move(session)), url_(std::move(url)) {}

private:
    friend class URLSession;
    std::weak_ptr<URLSession> session_;
    URL url_;
    bool resumed_ = false;
};

class URLSessionDownloadTask : public URLSessionTask {
public:
    URLSessionDownloadTask(std::weak_ptr<URLSession> session, URL url) : URLSessionTask(std::move(session), std::move(url)) {}
};

// What a worker calls on a session.
struct URLSessionWorker {
    static bool runNext(URLSession& session);
};

class URLSession : public Object {
public:
    // The session holds its delegate. Delegate queue: none is supported, so the callbacks run
    // on a shared worker, serially for the session.
    static std::shared_ptr<URLSession> create(std::shared_ptr<URLSessionConfiguration> configuration,
                                              std::shared_ptr<URLSessionDownloadDelegate> delegate);

    // An HTTP GET of the URL with the session's default settings: redirects followed,
    // server certificates checked.
    std::shared_ptr<URLSessionDownloadTask> downloadTaskWithURL(const URL& url);

    const std::shared_ptr<URLSessionConfiguration>& configuration() const { return configuration_; }

    // Waits until every task resumed in the process so far has run its callbacks; false when
    // the time ran out first.
    static bool waitForAllTasks(std::chrono::milliseconds timeout);

private:
    friend class URLSessionTask;
    friend struct URLSessionWorker;
    void enqueue(std::shared_ptr<URLSessionDownloadTask> task);
    // Runs the first waiting task; whether more wait.
    bool runNext();
    void run(URLSessionDownloadTask& task);

    std::shared_ptr<URLSessionConfiguration> configuration_;
    std::shared_ptr<URLSessionDownloadDelegate> delegate_;
    std::mutex mutex_;
    std::deque<std::shared_ptr<URLSessionDownloadTask>> queue_;
    bool scheduled_ = false;  // in the workers' line or taken by a worker
};

}  // namespace platform
