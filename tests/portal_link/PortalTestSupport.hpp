// What the portal link tests share: a portal server on 127.0.0.1 that records every
// request, plain or over TLS with a certificate nobody trusts; marker lines; and the records
// of the stand-in programs.
#ifndef PORTAL_TEST_SUPPORT_HPP
#define PORTAL_TEST_SUPPORT_HPP

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RecordingPortalServer {
public:
    enum class Transport { Plain, UntrustedTls };
    explicit RecordingPortalServer(Transport transport = Transport::Plain);
    ~RecordingPortalServer();
    RecordingPortalServer(const RecordingPortalServer&) = delete;
    RecordingPortalServer& operator=(const RecordingPortalServer&) = delete;

    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
    std::string Address() const;
    // Every request in arrival order as "METHOD raw-target", the target as sent.
    std::vector<std::string> Requests() const;
    // The raw targets only.
    std::vector<std::string> Targets() const;

    // Every answer gets this status (200 at first) and this body ("OK" at first).
    void AnswerWith(int status);
    void AnswerBody(const std::string& body);
    // How many connections the requests came on.
    size_t Connections() const;
    // The certificate of a TLS server in PEM form: the one authority that signed it.
    std::string CertificatePem() const;
    // A request for exactly this target is redirected (302) to location.
    void Redirect(const std::string& target, const std::string& location);
    // Runs with each raw target after it is recorded, before the answer.
    void OnRequest(std::function<void(const std::string& target)> hook);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// An address on 127.0.0.1 where nothing listens.
std::string UnusedLoopbackAddress();

// Standard base64 with "=" padding.
std::string Base64(const std::string& bytes);

// Sets an environment variable for the life of the object; the old value comes back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
private:
    std::string name;
    bool had;
    std::string old;
};

// One start of a stand-in program as it recorded it.
struct StandInStart {
    pid_t pid = 0;
    pid_t parent = 0;
    std::vector<std::string> argv;
    std::string probe;
    std::string inheritedDescriptors;   // beyond the standard three, comma-separated
};
std::vector<StandInStart> ReadStandInRecords(const std::string& recordFile);
// Waits until the record file holds at least one start and returns its records (none when
// the time-out passes first).
std::vector<StandInStart> WaitForStandInRecords(const std::string& recordFile,
                                                std::chrono::seconds timeout = std::chrono::seconds(120));
// What STANDIN_LINGER gets so that a stand-in stays until the test or the end of its parent
// ends it: far longer than any test.
constexpr const char* lingerUntilEnded = "3600";

// Copies a file and makes the copy executable; the folders are created.
void InstallProgram(const std::string& from, const std::string& to);
// Whether the process has gone (ended and collected) within the time-out.
bool ProcessGone(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(120));

#endif
