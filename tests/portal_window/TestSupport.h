#pragma once
// Shared pieces of the portal window tests: a local portal server on 127.0.0.1 and a
// temporary add-on folder whose path holds blanks like the real one.

#include <gtest/gtest.h>
#include <httplib.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <clocale>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

// Binds a server to a free port on 127.0.0.1 and starts it on a thread of its own; its port.
// The library listens with a backlog of 5, so of many connections made at once most would wait
// for the client's retries (seconds apart): the socket listens again with the system's backlog.
inline int startServer(httplib::Server& server, std::thread& thread)
{
    int listening = -1;
    server.set_socket_options([&listening](int fd) {
        httplib::default_socket_options(fd);
        listening = fd;
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (listening >= 0) ::listen(listening, SOMAXCONN);
    thread = std::thread([&server] { server.listen_after_bind(); });
    // A stop before the server runs would be lost and a join would wait forever.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}

// Serves configured bodies by raw request path (query ignored); records every request.
class PortalServer {
public:
    PortalServer()
    {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
        port_ = startServer(server_, thread_);
    }
    ~PortalServer()
    {
        releaseAll();
        server_.stop();
        thread_.join();
    }

    // Successive requests of a path get the bodies in turn (the last one again and again).
    void serve(const std::string& rawPath, std::vector<std::string> bodies, int status = 200,
               const std::string& contentType = "application/octet-stream")
    {
        std::lock_guard lock(mutex_);
        routes_[rawPath] = Route{std::move(bodies), status, contentType, 0};
    }
    void serve(const std::string& rawPath, const std::string& body, int status = 200,
               const std::string& contentType = "application/octet-stream")
    {
        serve(rawPath, std::vector<std::string>{body}, status, contentType);
    }
    // A further header field in every answer to the path.
    void addHeader(const std::string& rawPath, const std::string& name, const std::string& value)
    {
        std::lock_guard lock(mutex_);
        headers_[rawPath].emplace_back(name, value);
    }
    // Answers to a held path wait until it is released.
    void hold(const std::string& rawPath)
    {
        std::lock_guard lock(mutex_);
        held_.insert(rawPath);
    }
    void release(const std::string& rawPath)
    {
        std::lock_guard lock(mutex_);
        held_.erase(rawPath);
        changed_.notify_all();
    }
    void releaseAll()
    {
        std::lock_guard lock(mutex_);
        held_.clear();
        changed_.notify_all();
    }
    // Waits until a request for the path has arrived.
    bool waitForRequest(const std::string& rawPath, std::chrono::milliseconds timeout = std::chrono::seconds(120))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            for (const auto& r : requests_)
                if (r == rawPath) return true;
            return false;
        });
    }

    std::string url(const std::string& rawTarget) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + rawTarget;
    }
    int port() const { return port_; }
    // Waits until at least `count` requests have come, of any path.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
    }
    std::vector<std::string> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // A header field of the last request of the path; none when it had none.
    std::optional<std::string> requestHeader(const std::string& rawPath, const std::string& name) const
    {
        std::lock_guard lock(mutex_);
        const auto it = lastHeaders_.find(rawPath);
        if (it == lastHeaders_.end() || it->second.find(name) == it->second.end()) return std::nullopt;
        return it->second.find(name)->second;
    }

private:
    struct Route {
        std::vector<std::string> bodies;
        int status;
        std::string contentType;
        std::size_t served;
    };

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        const std::string raw = req.target.substr(0, req.target.find('?'));
        std::unique_lock lock(mutex_);
        requests_.push_back(raw);
        lastHeaders_[raw] = req.headers;
        changed_.notify_all();
        changed_.wait(lock, [&] { return held_.count(raw) == 0; });
        auto it = routes_.find(raw);
        if (it == routes_.end()) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
            return;
        }
        Route& route = it->second;
        const std::string& body = route.bodies[std::min(route.served++, route.bodies.size() - 1)];
        res.status = route.status;
        res.set_content(body, route.contentType.c_str());
        for (const auto& [name, value] : headers_[raw]) res.set_header(name, value);
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Route> routes_;
    std::set<std::string> held_;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> headers_;
    std::vector<std::string> requests_;
    std::map<std::string, httplib::Headers> lastHeaders_;
};

// A server whose every answer announces a large body and sends it three bytes a second, from
// its first bytes on, for as long as the server lives: a transfer faster than libcurl's stall
// rule of one byte a second that never ends. It counts the answers being sent.
class TricklingServer {
public:
    explicit TricklingServer(std::size_t connections)
    {
        server_.new_task_queue = [connections] { return new httplib::ThreadPool(connections + 4); };
        server_.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                ++open_;
                changed_.notify_all();
            }
            res.set_content_provider(
                std::size_t(1) << 20, "text/plain",
                [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    {
                        std::unique_lock lock(mutex_);
                        if (offset > 0) changed_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; });
                        if (stop_) return false;
                    }
                    return sink.write("abc", 3);
                },
                [this](bool) {
                    std::lock_guard lock(mutex_);
                    --open_;
                    changed_.notify_all();
                });
        });
        port_ = startServer(server_, thread_);
    }
    ~TricklingServer()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            changed_.notify_all();
        }
        server_.stop();
        thread_.join();
    }
    TricklingServer(const TricklingServer&) = delete;
    TricklingServer& operator=(const TricklingServer&) = delete;

    std::string url(const std::string& rawTarget) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + rawTarget;
    }
    // The answers being sent now.
    std::size_t open() const
    {
        std::lock_guard lock(mutex_);
        return open_;
    }
    bool waitForOpen(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(120))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return open_ >= count; });
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t open_ = 0;
    bool stop_ = false;
};

// A fresh "…/ARCHICAD 24/Add-Ons/Drovan Kelt" with its buildups folder, removed afterwards.
class AddonFolder {
public:
    explicit AddonFolder(bool withBuildups = true)
    {
        std::string pattern = (fs::temp_directory_path() / "vistapane-test-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        folder_ = root_ / "ARCHICAD 24" / "Add-Ons" / "Drovan Kelt";
        fs::create_directories(folder_);
        if (withBuildups) fs::create_directories(buildups());
    }
    ~AddonFolder()
    {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }
    const fs::path& path() const { return folder_; }
    fs::path buildups() const { return folder_ / "buildups"; }
    // Argument 2 as the add-on passes it: the path with its blanks written "%20".
    std::string urlPath() const
    {
        std::string out;
        for (char c : folder_.string()) out += c == ' ' ? std::string("%20") : std::string(1, c);
        return out;
    }
    // Every entry below the temporary root, as paths relative to it.
    std::set<std::string> entries() const
    {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root_)) out.insert(fs::relative(e.path(), root_).string());
        return out;
    }

private:
    fs::path root_, folder_;
};

inline std::optional<std::string> readFile(const fs::path& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return std::nullopt;
    std::string data;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
    std::fclose(f);
    return data;
}

// A user id that no process on the machine has at the moment, picked at random from a wide
// range: a test that runs a program as an unprivileged user under a process limit shares the
// count with no other process, also not with the same test of another suite running at once.
inline unsigned unusedUserId()
{
    std::set<unsigned> used;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const auto status = readFile(e.path() / "status");
        const auto at = status ? status->find("\nUid:") : std::string::npos;
        if (at != std::string::npos) used.insert(static_cast<unsigned>(std::stoul(status->substr(at + 5))));
    }
    std::mt19937 pick{std::random_device{}()};
    std::uniform_int_distribution<unsigned> ids(100000, 2000000000);
    unsigned id = ids(pick);
    while (used.count(id) != 0) id = ids(pick);
    return id;
}

// Gives a folder and everything below it to a user, so that a program run as that user can
// write there.
inline void giveTo(const fs::path& root, unsigned user)
{
    for (const auto& e : fs::recursive_directory_iterator(root))
        ASSERT_EQ(::lchown(e.path().c_str(), user, user), 0) << e.path();
    ASSERT_EQ(::chown(root.c_str(), user, user), 0) << root;
}

// A gzip stream that decodes to `size` zero bytes: a small answer that a client which decodes
// it would turn into a large one.
inline std::string gzipOfZeros(std::size_t size)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);  // 16: gzip framing
    std::vector<unsigned char> zeros(1 << 20, 0), out(1 << 16);
    std::string gz;
    std::size_t left = size;
    int flush = Z_NO_FLUSH;
    do {
        if (z.avail_in == 0 && flush == Z_NO_FLUSH) {
            const std::size_t n = std::min(left, zeros.size());
            z.next_in = zeros.data();
            z.avail_in = static_cast<uInt>(n);
            left -= n;
            if (left == 0) flush = Z_FINISH;
        }
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int result = deflate(&z, flush);
        gz.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        if (result == Z_STREAM_END) break;
    } while (true);
    deflateEnd(&z);
    return gz;
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return out;
}

// The Turkish locale, in which "I" lower-cases to a letter that is no ASCII "i", compiled by
// localedef into a temporary folder of the test's own: LOCPATH names that folder. Not ok where
// the machine has no locale sources to compile it from.
class TurkishLocale {
public:
    static constexpr const char* kName = "tr_TR.UTF-8";

    explicit TurkishLocale(const fs::path& parent = fs::temp_directory_path())
    {
        std::string pattern = (parent / "vistapane-locale-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        const std::string output = (folder_ / kName).string();
        const char* argv[] = {"localedef", "-i", "tr_TR", "-f", "UTF-8", output.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawnp(&pid, "localedef", &actions, nullptr, const_cast<char* const*>(argv), environ) == 0)
            ::waitpid(pid, nullptr, 0);
        posix_spawn_file_actions_destroy(&actions);
        // localedef may end with a warning status and still have made the locale.
        ok_ = fs::exists(folder_ / kName / "LC_CTYPE");
    }
    ~TurkishLocale()
    {
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    TurkishLocale(const TurkishLocale&) = delete;
    TurkishLocale& operator=(const TurkishLocale&) = delete;

    bool ok() const { return ok_; }
    // What a program needs in its environment to run under this locale.
    std::vector<std::pair<std::string, std::string>> environment() const
    {
        return {{"LOCPATH", folder_.string()}, {"LANG", kName}, {"LC_ALL", kName}};
    }

private:
    fs::path folder_;
    bool ok_ = false;
};

// Environment variables set while it lives, and afterwards as they were before.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            previous_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : previous_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> previous_;
};

// While it lives, this process runs under the locale, in C and in C++ alike, and the programs
// it starts find it through their environment.
class InLocale {
public:
    explicit InLocale(const TurkishLocale& locale) : environment_(locale.environment())
    {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        previous_ = previous != nullptr ? previous : "C";
        ok_ = std::setlocale(LC_ALL, TurkishLocale::kName) != nullptr;
        if (ok_) std::locale::global(std::locale(TurkishLocale::kName));
    }
    ~InLocale()
    {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, previous_.c_str());
    }
    InLocale(const InLocale&) = delete;
    InLocale& operator=(const InLocale&) = delete;

    bool ok() const { return ok_; }

private:
    ScopedEnvironment environment_;
    std::string previous_;
    bool ok_ = false;
};

}  // namespace testsupport
