#include "platform/URLSession.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/LayerConfig.h"
#include "TempFiles.h"

namespace platform {
namespace {

// Tasks resumed and not yet through their callbacks, in the whole process.
struct OpenTasks {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t count = 0;
};

OpenTasks& openTasks()
{
    static auto* tasks = new OpenTasks;  // kept while the process exits
    return *tasks;
}

// Sessions are never invalidated: they and their delegates stay until the process ends.
void keepSession(std::shared_ptr<URLSession> session)
{
    static auto* mutex = new std::mutex;
    static auto* sessions = new std::vector<std::shared_ptr<URLSession>>;
    std::lock_guard lock(*mutex);
    sessions->push_back(std::move(session));
}

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The temporary file of one task. curl hands the body over in small pieces; they are
// gathered and written in large blocks.
struct TempFile {
    int fd = -1;
    std::string path;
    bool writeFailed = false;
    std::vector<char> pending;

    bool flush()
    {
        const char* p = pending.data();
        std::size_t left = pending.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        pending.clear();
        return true;
    }
};

size_t writeBody(char* bytes, size_t size, size_t count, void* userdata)
{
    auto* file = static_cast<TempFile*>(userdata);
    const size_t total = size * count;
    if (file->pending.size() + total > file->pending.capacity() && !file->flush()) {
        file->writeFailed = true;
        return 0;  // curl ends the transfer with a write error
    }
    file->pending.insert(file->pending.end(), bytes, bytes + total);
    return total;
}

bool makeTempFile(TempFile& file)
{
    std::error_code ec;
    std::string folder = std::filesystem::temp_directory_path(ec).string();
    if (ec) folder = "/tmp";
    file.fd = tempfiles::create(file.path, [&](std::string& path) {
        std::string pattern = folder + "/" + std::string(config::kDownloadTempPrefix) + "XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
        path = buffer.data();
        return fd;
    });
    return file.fd >= 0;
}

}  // namespace

std::shared_ptr<URLSessionConfiguration> URLSessionConfiguration::backgroundSessionConfiguration(std::string identifier)
{
    auto c = std::make_shared<URLSessionConfiguration>();
    c->identifier_ = std::move(identifier);
    return c;
}

std::shared_ptr<URLSession> URLSession::create(std::shared_ptr<URLSessionConfiguration> configuration,
                                               std::shared_ptr<URLSessionDownloadDelegate> delegate)
{
    initialiseCurl();
    auto session = std::make_shared<URLSession>();
    session->configuration_ = std::move(configuration);
    session->delegate_ = std::move(delegate);
    keepSession(session);
    return session;
}

std::shared_ptr<URLSessionDownloadTask> URLSession::downloadTaskWithURL(const URL& url)
{
    return std::make_shared<URLSessionDownloadTask>(sharedAs<URLSession>(), url);
}

void URLSessionTask::resume()
{
    if (resumed_) return;
    resumed_ = true;
    if (auto session = session_.lock()) session->enqueue(sharedAs<URLSessionDownloadTask>());
}

namespace {

// Workers shared by every session: at most config::kMaxDownloadWorkers threads, started when
// sessions wait and no worker is free. A session waits in line while it has tasks; a worker
// takes it, runs its first task and puts it back in line when more wait, so the tasks of one
// session run one after another and never two at once.
class Workers {
public:
    // Puts a session in line. The reason when no worker runs and none could be started.
    std::optional<std::string> schedule(std::shared_ptr<URLSession> session)
    {
        std::lock_guard lock(mutex_);
        line_.push_back(std::move(session));
        if (line_.size() > idle_ && count_ < config::kMaxDownloadWorkers) {
            try {
                std::thread([this] { work(); }).detach();
                ++count_;
            } catch (const std::system_error& e) {
                // The workers that run take the session later; with none, nothing would.
                if (count_ == 0) {
                    line_.pop_back();
                    return std::string(e.what());
                }
            }
        }
        wake_.notify_one();
        return std::nullopt;
    }

private:
    void work()
    {
        pthread_setname_np(pthread_self(), config::kDownloadWorkerName);
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return !line_.empty(); });
            --idle_;
            std::shared_ptr<URLSession> session = std::move(line_.front());
            line_.pop_front();
            lock.unlock();
            const bool more = URLSessionWorker::runNext(*session);
            lock.lock();
            if (more) line_.push_back(std::move(session));
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<URLSession>> line_;
    std::size_t count_ = 0;
    std::size_t idle_ = 0;
};

Workers& workers()
{
    static auto* w = new Workers;  // its threads run while the process exits
    return *w;
}

void taskEnded()
{
    std::lock_guard lock(openTasks().mutex);
    --openTasks().count;
    openTasks().changed.notify_all();
}

}  // namespace

bool URLSessionWorker::runNext(URLSession& session) { return session.runNext(); }

void URLSession::enqueue(std::shared_ptr<URLSessionDownloadTask> task)
{
    {
        std::lock_guard lock(openTasks().mutex);
        ++openTasks().count;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
        if (scheduled_) return;
        scheduled_ = true;
    }
    const auto problem = workers().schedule(sharedAs<URLSession>());
    if (!problem) return;
    // No worker can take the session: its tasks end here, each with its error, and the
    // downloads of other sessions go on.
    std::deque<std::shared_ptr<URLSessionDownloadTask>> failed;
    {
        std::lock_guard lock(mutex_);
        failed.swap(queue_);
        scheduled_ = false;
    }
    for (const auto& t : failed) {
        delegate_->urlSessionTaskDidCompleteWithError(
            *this, *t, Error{"thread", 0, std::string(config::kNoWorkerMessage) + *problem});
        taskEnded();
    }
}

bool URLSession::runNext()
{
    std::shared_ptr<URLSessionDownloadTask> task;
    {
        std::lock_guard lock(mutex_);
        task = std::move(queue_.front());
        queue_.pop_front();
    }
    run(*task);
    taskEnded();
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) return true;
    scheduled_ = false;
    return false;
}

// One download: a plain GET into a temporary file, then the two callbacks.
void URLSession::run(URLSessionDownloadTask& task)
{
    TempFile file;
    if (!makeTempFile(file)) {
        delegate_->urlSessionTaskDidCompleteWithError(
            *this, task, Error{"file", errno, std::string("Could not create a temporary file: ") + std::strerror(errno)});
        return;
    }
    file.pending.reserve(config::kTempWriteBlockBytes);
    char errorText[CURL_ERROR_SIZE] = "";
    CURL* curl = curl_easy_init();
    CURLcode result = CURLE_FAILED_INIT;
    if (curl != nullptr) {
        curl_easy_setopt(curl, CURLOPT_URL, task.originalURL().absoluteString().c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        // Links come from web pages: web transfers only, never local files or other schemes.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, config::kMaxRedirects);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, config::kConnectTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, config::kStallBytesPerSecond);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, config::kStallSeconds);
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, config::kReceiveBufferBytes);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &file);
        result = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
    }
    const bool flushed = result != CURLE_OK || file.flush();
    const bool closed = ::close(file.fd) == 0 && flushed;
    std::optional<Error> error;
    if (result != CURLE_OK) {
        error = Error{"curl", static_cast<long>(result), errorText[0] != '\0' ? errorText : curl_easy_strerror(result)};
    } else if (!closed || file.writeFailed) {
        error = Error{"file", CURLE_WRITE_ERROR, "The downloaded body could not be written to a temporary file"};
    } else {
        delegate_->urlSessionDidFinishDownloadingTo(*this, task, URL::fileURLWithPath(file.path));
    }
    tempfiles::remove(file.path);
    delegate_->urlSessionTaskDidCompleteWithError(*this, task, error);
}

bool URLSession::waitForAllTasks(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(openTasks().mutex);
    return openTasks().changed.wait_for(lock, timeout, [] { return openTasks().count == 0; });
}

}  // namespace platform
