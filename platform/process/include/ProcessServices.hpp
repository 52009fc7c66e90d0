// The process services of the platform: which processes run and from which executable,
// the start of a separate program, and the desktop's opener for a URL.
#ifndef PROCESS_SERVICES_HPP
#define PROCESS_SERVICES_HPP

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#define PROCESS_API __attribute__((visibility("default")))

namespace ProcessServices {

// The ids of all running processes, in the order the system lists them.
PROCESS_API std::vector<pid_t> ListProcessIds();

// For tests: which of the running processes ListProcessIds shows. The filter is asked about
// each id and lists those it accepts; an empty filter, as at the start, lists them all.
PROCESS_API void SetProcessFilter(std::function<bool(pid_t)> filter);

// Whether the process is a child of this process (started by it and not yet collected).
PROCESS_API bool IsChildOfThisProcess(pid_t pid);

// Writes the executable path of a process into buffer (zero-terminated, cut to size - 1
// bytes). False, with the buffer untouched, when the system does not disclose the path
// (the process has ended, belongs to another user, or runs no executable of its own).
PROCESS_API bool ExecutablePath(pid_t pid, char* buffer, size_t size);

enum class StartOutcome {
    Started,     // the program runs in a separate process
    NotCreated,  // no separate process could be created
    NotStarted   // the process was set up but the program could not be run in it
};

struct StartResult {
    StartOutcome outcome;
    pid_t pid;   // the new process when Started, else 0
    int error;   // the system error number when not Started, else 0
};

// Runs the program at path in a separate process with exactly the given argument vector
// (argument 0 included); the environment and the standard streams are passed on, no
// other descriptor is. No shell is involved. The process is collected when it ends, so
// it leaves no zombie; the caller does not wait for it.
PROCESS_API StartResult StartProgram(const std::string& path, const std::vector<std::string>& argv);

// Hands url, as its one argument, to the desktop's opener ("xdg-open", found on PATH),
// which shows it in the default browser.
PROCESS_API StartResult OpenURL(const std::string& url);

}  // namespace ProcessServices

#endif
