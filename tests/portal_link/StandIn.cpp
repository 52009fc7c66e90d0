// A stand-in for the programs that the add-on starts (the portal window program, the
// desktop's opener). Each start appends one record to "<STANDIN_RECORD_DIR>/<name>.rec",
// <name> being the file name of its executable: its process id, its parent's, its
// argument vector, the variable STANDIN_PROBE and the descriptors it inherited beyond the
// standard three. With STANDIN_LINGER=SECONDS it then stays that long, detached from the
// standard streams, as a portal window that the user keeps open; it ends with its parent.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const pid_t parent = getppid();
    if (std::getenv("STANDIN_LINGER") != nullptr) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) return 0;
    }
    const char* dir = std::getenv("STANDIN_RECORD_DIR");
    if (dir == nullptr) return 3;
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 3;
    std::string name = self;
    name = name.substr(name.rfind('/') + 1);

    std::string fds;
    if (DIR* d = opendir("/proc/self/fd")) {
        const int own = dirfd(d);
        while (const dirent* e = readdir(d)) {
            const int fd = std::atoi(e->d_name);
            if (e->d_name[0] != '.' && fd > 2 && fd != own) fds += std::string(fds.empty() ? "" : ",") + e->d_name;
        }
        closedir(d);
    }

    std::string record = "pid " + std::to_string(getpid()) + "\nppid " + std::to_string(parent) + "\n";
    record += "argc " + std::to_string(argc) + "\n";
    for (int i = 0; i < argc; ++i) record += "arg " + std::string(argv[i]) + "\n";
    const char* probe = std::getenv("STANDIN_PROBE");
    record += "probe " + std::string(probe != nullptr ? probe : "(unset)") + "\n";
    record += "fds " + fds + "\nend\n";
    std::ofstream(std::string(dir) + "/" + name + ".rec", std::ios::app) << record;

    if (const char* linger = std::getenv("STANDIN_LINGER")) {
        const int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
        sleep(unsigned(std::atoi(linger)));
    }
    return 0;
}
