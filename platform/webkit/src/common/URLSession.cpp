#include "platform/URLSession.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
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

void taskEnded()
{
    std::lock_guard lock(openTasks().mutex);
    --openTasks().count;
    openTasks().changed.notify_all();
}

// Sessions are never invalidated: they and their delegates stay until the process ends.
void keepSession(std::shared_ptr<URLSession> session)
{
    static auto* mutex = new std::mutex;
    static auto* sessions = new std::vector<std::shared_ptr<URLSession>>;
    std::lock_guard lock(*mutex);
    sessions->push_back(std::move(session));
}

// The temporary file of one task, made when the first bytes of the body arrive (so a transfer
// that waits for its server holds no file). curl hands the body over in small pieces; they are
// gathered and written in large blocks.
struct TempFile {
    int fd = -1;
    std::string path;
    int createError = 0;  // errno when the file could not be made
    bool writeFailed = false;
    std::vector<char> pending;

    bool make()
    {
        if (fd >= 0) return true;
        if (createError != 0) return false;
        std::error_code ec;
        std::string folder = std::filesystem::temp_directory_path(ec).string();
        if (ec) folder = "/tmp";
        fd = tempfiles::create(path, [&](std::string& name) {
            std::string pattern = folder + "/" + std::string(config::kDownloadTempPrefix) + "XXXXXX";
            std::vector<char> buffer(pattern.begin(), pattern.end());
            buffer.push_back('\0');
            const int made = ::mkostemp(buffer.data(), O_CLOEXEC);
            name = buffer.data();
            return made;
        });
        if (fd < 0) createError = errno != 0 ? errno : EIO;
        pending.reserve(config::kTempWriteBlockBytes);
        return fd >= 0;
    }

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

    // Closes the file; whether every byte reached it.
    bool close()
    {
        const bool flushed = flush();
        return ::close(fd) == 0 && flushed && !writeFailed;
    }
};

size_t writeBody(char* bytes, size_t size, size_t count, void* userdata)
{
    auto* file = static_cast<TempFile*>(userdata);
    const size_t total = size * count;
    if (!file->make()) return 0;  // curl ends the transfer with a write error
    if (file->pending.size() + total > file->pending.capacity() && !file->flush()) {
        file->writeFailed = true;
        return 0;
    }
    file->pending.insert(file->pending.end(), bytes, bytes + total);
    return total;
}

// One task on the transfer thread: its session, its curl handle and its temporary file.
struct Transfer {
    std::shared_ptr<URLSession> session;
    std::shared_ptr<URLSessionDownloadTask> task;
    CURL* curl = nullptr;
    TempFile file;
    char errorText[CURL_ERROR_SIZE] = "";

    ~Transfer()
    {
        if (curl != nullptr) curl_easy_cleanup(curl);
        if (file.fd >= 0) ::close(file.fd);
        if (!file.path.empty()) tempfiles::remove(file.path);
    }

    // The error callback, then the task counts as ended.
    void fail(Error error)
    {
        session->delegate().urlSessionTaskDidCompleteWithError(*session, *task, error);
        taskEnded();
    }

    // A plain GET of the task's URL into the temporary file.
    bool prepare()
    {
        curl = curl_easy_init();
        if (curl == nullptr) return false;
        curl_easy_setopt(curl, CURLOPT_PRIVATE, this);
        curl_easy_setopt(curl, CURLOPT_URL, task->originalURL().absoluteString().c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        // Links come from web pages: web transfers only, never local files or other schemes.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, config::kMaxRedirects);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // No content coding is asked for, and a body that comes encoded all the same is kept as
        // it came: what is stored is what was transferred, never a decoded expansion of it.
        curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        // Each download has a connection of its own, closed when it ends.
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, config::kConnectTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, config::kStallBytesPerSecond);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, config::kStallSeconds);
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, config::kReceiveBufferBytes);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &file);
        return true;
    }

    // The transfer has ended with this result: the two callbacks, and the temporary file is gone.
    void finish(CURLcode result)
    {
        std::optional<Error> error;
        const bool made = result == CURLE_OK && file.make();  // an empty body makes it here
        if (file.createError != 0) {
            error = Error{"file", file.createError,
                          std::string("Could not create a temporary file: ") + std::strerror(file.createError)};
        } else if (result != CURLE_OK) {
            error = Error{"curl", static_cast<long>(result), errorText[0] != '\0' ? errorText : curl_easy_strerror(result)};
        }
        const bool complete = made && file.close();
        if (file.fd >= 0 && !made) ::close(file.fd);
        file.fd = -1;
        if (made && complete)
            session->delegate().urlSessionDidFinishDownloadingTo(*session, *task, URL::fileURLWithPath(file.path));
        else if (made)
            error = Error{"file", CURLE_WRITE_ERROR, "The downloaded body could not be written to a temporary file"};
        if (!file.path.empty()) tempfiles::remove(file.path);
        file.path.clear();
        session->delegate().urlSessionTaskDidCompleteWithError(*session, *task, error);
        taskEnded();
    }
};

// The transfer thread: every transfer of the process in one curl multi handle, each moving as
// its server sends. It is started with the first task; tasks that come while it cannot be
// started are ended with their error as soon as a later task has started it.
class TransferThread {
public:
    TransferThread()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
    }

    void add(std::unique_ptr<Transfer> transfer)
    {
        std::lock_guard lock(mutex_);
        if (!started_) {
            try {
                std::thread([this] { run(); }).detach();
                started_ = true;
            } catch (const std::system_error& e) {
                failed_.emplace_back(std::move(transfer), std::string(config::kNoTransferThreadMessage) + e.what());
                return;
            }
        }
        incoming_.push_back(std::move(transfer));
        curl_multi_wakeup(multi_);
    }

private:
    void run()
    {
        pthread_setname_np(pthread_self(), config::kTransferThreadName);
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> incoming;
            std::deque<std::pair<std::unique_ptr<Transfer>, std::string>> failed;
            {
                std::lock_guard lock(mutex_);
                incoming.swap(incoming_);
                failed.swap(failed_);
            }
            for (auto& [transfer, reason] : failed) transfer->fail(Error{"thread", 0, reason});
            for (auto& transfer : incoming) {
                if (!transfer->prepare() || curl_multi_add_handle(multi_, transfer->curl) != CURLM_OK) {
                    transfer->fail(Error{"curl", CURLE_FAILED_INIT, curl_easy_strerror(CURLE_FAILED_INIT)});
                    continue;
                }
                transfer.release();  // owned through the handle's private pointer until it ends
            }
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                Transfer* raw = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
                const CURLcode result = message->data.result;
                curl_multi_remove_handle(multi_, message->easy_handle);
                std::unique_ptr<Transfer> transfer(raw);
                curl_easy_cleanup(transfer->curl);
                transfer->curl = nullptr;
                transfer->finish(result);
            }
            curl_multi_poll(multi_, nullptr, 0, config::kTransferPollMilliseconds, nullptr);
        }
    }

    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    bool started_ = false;
    std::deque<std::unique_ptr<Transfer>> incoming_;
    std::deque<std::pair<std::unique_ptr<Transfer>, std::string>> failed_;
};

TransferThread& transferThread()
{
    static auto* thread = new TransferThread;  // it runs while the process exits
    return *thread;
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
    auto session = session_.lock();
    if (!session) return;
    {
        std::lock_guard lock(openTasks().mutex);
        ++openTasks().count;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->session = std::move(session);
    transfer->task = sharedAs<URLSessionDownloadTask>();
    transferThread().add(std::move(transfer));
}

bool URLSession::waitForAllTasks(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(openTasks().mutex);
    return openTasks().changed.wait_for(lock, timeout, [] { return openTasks().count == 0; });
}

}  // namespace platform
