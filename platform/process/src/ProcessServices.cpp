#include "ProcessServices.hpp"

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "GSRoot.hpp"

extern char** environ;

namespace ProcessServices {

namespace {

bool IsNumber(const char* text)
{
    if (*text == '\0') return false;
    for (; *text != '\0'; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

// posix_spawn reports in one error number both a process that could not be created and a
// program that could not be run in it; only these numbers come from creating the process.
bool IsCreationError(int error)
{
    return error == EAGAIN || error == ENOMEM || error == ENOSYS;
}

// One thread per child waits for its end, so that no ended child stays a zombie and no
// other waiter of the host process is disturbed.
void CollectWhenEnded(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

StartResult Spawn(const char* program, bool searchPath, const std::vector<std::string>& argv)
{
    GSErrCode injected = NoError;
    if (GSFault::ShouldFail("posix_spawn", &injected)) {
        const int error = int(injected);
        return {IsCreationError(error) ? StartOutcome::NotCreated : StartOutcome::NotStarted, 0, error};
    }

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // only the standard streams pass

    pid_t pid = 0;
    const int error = searchPath ? posix_spawnp(&pid, program, &actions, nullptr, args.data(), environ)
                                 : posix_spawn(&pid, program, &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return {IsCreationError(error) ? StartOutcome::NotCreated : StartOutcome::NotStarted, 0, error};
    CollectWhenEnded(pid);
    return {StartOutcome::Started, pid, 0};
}

std::mutex filterMutex;
std::function<bool(pid_t)> processFilter;

}  // namespace

void SetProcessFilter(std::function<bool(pid_t)> filter)
{
    std::lock_guard<std::mutex> lock(filterMutex);
    processFilter = std::move(filter);
}

bool IsChildOfThisProcess(pid_t pid)
{
    // "/proc/PID/stat": pid, the name in parentheses (which may hold anything), state, parent.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return false;
    char state = 0;
    int parent = 0;
    return std::sscanf(stat.c_str() + nameEnd + 1, " %c %d", &state, &parent) == 2 && parent == getpid();
}

std::vector<pid_t> ListProcessIds()
{
    std::function<bool(pid_t)> filter;
    {
        std::lock_guard<std::mutex> lock(filterMutex);
        filter = processFilter;
    }
    std::vector<pid_t> ids;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return ids;
    while (const dirent* entry = readdir(proc))
        if (IsNumber(entry->d_name)) {
            const pid_t id = pid_t(std::strtol(entry->d_name, nullptr, 10));
            if (!filter || filter(id)) ids.push_back(id);
        }
    closedir(proc);
    return ids;
}

bool ExecutablePath(pid_t pid, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0) return false;
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char path[4096];
    const ssize_t n = readlink(link.c_str(), path, sizeof path);
    if (n <= 0) return false;
    const size_t length = std::min(size_t(n), size - 1);
    std::memcpy(buffer, path, length);
    buffer[length] = '\0';
    return true;
}

StartResult StartProgram(const std::string& path, const std::vector<std::string>& argv)
{
    return Spawn(path.c_str(), false, argv);
}

StartResult OpenURL(const std::string& url)
{
    return Spawn("xdg-open", true, {"xdg-open", url});
}

}  // namespace ProcessServices
