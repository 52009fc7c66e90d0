#include "PortalTestSupport.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <mutex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A self-signed certificate for 127.0.0.1, made afresh for each server: valid in every
// respect but that no authority the system trusts has signed it.
struct UntrustedCertificate {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    // Fills the certificate in the order its parts depend on: the subject name before it is copied
    // as issuer, and the signature last, because it covers every field set before it.
    UntrustedCertificate()
    {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        // The version field counts from zero, so 2 means X.509 v3, the version that allows the
        // extension added below.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Validity begins an hour in the past, so a certificate used in the second it is made is
        // already valid.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // Clients that check a host given as an IP address look for it among the alternative
        // names. X509_add_ext stores a copy, so the extension made here is still ours to free.
        if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1")) {
            X509_add_ext(cert, san, -1);
            X509_EXTENSION_free(san);
        }
        X509_sign(cert, key, EVP_sha256());
    }
    std::string Pem() const
    {
        BIO* out = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(out, cert);
        char* data = nullptr;
        const long length = BIO_get_mem_data(out, &data);
        // data points into the BIO's own buffer, so the text is copied before BIO_free releases
        // it.
        std::string pem(data, size_t(length));
        BIO_free(out);
        return pem;
    }
    ~UntrustedCertificate()
    {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

}  // namespace

struct RecordingPortalServer::Impl {
    std::unique_ptr<UntrustedCertificate> certificate;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool tls = false;

    // Guards the fields below, which the server's threads and the test both use. The fields above
    // are set up in the constructor before requests are served and need no lock.
    mutable std::mutex mutex;
    std::vector<std::string> requests;
    // Requests on one kept-open connection share the same remote address and port and add one
    // entry; a connection that never carries a request is not counted.
    std::set<std::pair<std::string, int>> peers;   // one per connection
    int status = 200;
    std::string body = "OK";
    std::map<std::string, std::string> redirects;
    std::function<void(const std::string&)> hook;

    void Handle(const httplib::Request& req, httplib::Response& res)
    {
        // The hook and the answer are copied under the lock and used after it is released. A hook
        // may therefore block or call this server's own methods without a deadlock, but what it
        // changes applies from the next request on.
        std::function<void(const std::string&)> onRequest;
        std::string location;
        int answer;
        std::string content;
        {
            std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(req.method + " " + req.target);
            peers.emplace(req.remote_addr, req.remote_port);
            onRequest = hook;
            auto it = redirects.find(req.target);
            if (it != redirects.end()) location = it->second;
            answer = status;
            content = body;
        }
        if (onRequest) onRequest(req.target);
        // An empty location counts as no redirect, so calling Redirect with "" cancels an earlier
        // one. A redirect takes precedence over the set status and body.
        if (!location.empty()) {
            res.set_redirect(location, 302);
            return;
        }
        res.status = answer;
        res.set_content(content, "text/plain");
    }
};

RecordingPortalServer::RecordingPortalServer(Transport transport) : impl(new Impl)
{
    impl->tls = transport == Transport::UntrustedTls;
    if (impl->tls) {
        impl->certificate.reset(new UntrustedCertificate);
        impl->server.reset(new httplib::SSLServer(impl->certificate->cert, impl->certificate->key));
    } else {
        impl->server.reset(new httplib::Server);
    }
    // Connections stay open as a portal's would, so that their reuse shows.
    impl->server->set_keep_alive_max_count(100000);
    Impl* self = impl.get();
    impl->server->Get(".*", [self](const httplib::Request& req, httplib::Response& res) { self->Handle(req, res); });
    // Binding before the thread starts fixes the port, so Address() is usable as soon as the
    // constructor returns.
    impl->port = impl->server->bind_to_any_port("127.0.0.1");
    impl->thread = std::thread([self] { self->server->listen_after_bind(); });
    // A server stopped before it listens would never stop.
    while (!impl->server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

RecordingPortalServer::~RecordingPortalServer()
{
    // stop() makes listen_after_bind return, which lets the join finish; only then may Impl go,
    // since the thread and the handler hold a raw pointer to it.
    impl->server->stop();
    impl->thread.join();
}

std::string RecordingPortalServer::Address() const
{
    return std::string(impl->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl->port);
}

std::vector<std::string> RecordingPortalServer::Requests() const
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    return impl->requests;
}

std::vector<std::string> RecordingPortalServer::Targets() const
{
    std::vector<std::string> targets;
    // "GET /a" has its first blank at 3, so the target is "/a" from position 4. Requests() takes
    // the lock itself; holding it here too would deadlock.
    for (const std::string& r : Requests()) targets.push_back(r.substr(r.find(' ') + 1));
    return targets;
}

void RecordingPortalServer::AnswerWith(int status)
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    impl->status = status;
}

void RecordingPortalServer::AnswerBody(const std::string& body)
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    impl->body = body;
}

size_t RecordingPortalServer::Connections() const
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    return impl->peers.size();
}

std::string RecordingPortalServer::CertificatePem() const
{
    return impl->certificate ? impl->certificate->Pem() : std::string();
}

void RecordingPortalServer::Redirect(const std::string& target, const std::string& location)
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    impl->redirects[target] = location;
}

void RecordingPortalServer::OnRequest(std::function<void(const std::string&)> hook)
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    // A request that has already copied the old hook still runs it. An empty function switches the
    // hook off.
    impl->hook = std::move(hook);
}

std::string UnusedLoopbackAddress()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back. The socket never
    // listens, and closing it gives the port up.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

std::string Base64(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Without the unsigned char casts, bytes from 0x80 up could be sign-extended and spoil the
        // bits of their neighbours.
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        for (int k = 18; k >= 0; k -= 6) out += alphabet[(v >> k) & 63];
    }
    if (bytes.size() - i == 1) {
        // One byte left over gives two characters: "1" is 49, so 49 >> 2 = 12 gives M, the low two
        // bits moved up give 16, Q, and the result is "MQ==".
        const unsigned v = (unsigned char)bytes[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (bytes.size() - i == 2) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

ScopedEnv::ScopedEnv(const char* n, const std::string& value) : name(n)
{
    const char* current = std::getenv(n);
    // Remembers whether the variable existed, so that the destructor can tell an unset variable
    // from one set to an empty string.
    had = current != nullptr;
    if (had) old = current;
    setenv(n, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (had)
        setenv(name.c_str(), old.c_str(), 1);
    else
        unsetenv(name.c_str());
}

std::vector<StandInStart> ReadStandInRecords(const std::string& recordFile)
{
    std::vector<StandInStart> starts;
    std::ifstream in(recordFile);
    StandInStart current;
    for (std::string line; std::getline(in, line);) {
        // Only the first blank separates key and value, so "arg a b" yields the argument "a b".
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (key == "pid") current.pid = pid_t(std::atoi(value.c_str()));
        else if (key == "ppid") current.parent = pid_t(std::atoi(value.c_str()));
        else if (key == "arg") current.argv.push_back(value);
        else if (key == "probe") current.probe = value;
        else if (key == "fds") current.inheritedDescriptors = value;
        else if (key == "end") {
            // A start counts only once its "end" line is read, so a record still being written is
            // left out. The reset keeps its arguments from running into the next start.
            starts.push_back(current);
            current = StandInStart();
        }
    }
    return starts;
}

std::vector<StandInStart> WaitForStandInRecords(const std::string& recordFile, std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The first read comes before any check of the time, so records already there are returned
    // even with a zero time-out.
    std::vector<StandInStart> starts = ReadStandInRecords(recordFile);
    while (starts.empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        starts = ReadStandInRecords(recordFile);
    }
    return starts;
}

void InstallProgram(const std::string& from, const std::string& to)
{
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    // Replaces the copied mode with 0750: the owner may do everything, the group may read and run,
    // others nothing.
    fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

bool ProcessGone(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    const std::string dir = "/proc/" + std::to_string(pid);
    // A process that has ended keeps its /proc entry until its parent waits for it, so an
    // uncollected child still counts as present.
    while (fs::exists(dir)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
