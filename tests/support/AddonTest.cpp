/*
 * Gives each test a freshly bound add-on in a new host session, and supplies the helpers for child
 * programs and temporary folders. SetUp goes through Reset and Bind, and TearDown unloads the
 * add-on and takes back the faults and the process filter, which would otherwise reach the next
 * test.
 */
#include "AddonTest.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ACAP_STAT_Binding.h"
#include "ProcessServices.hpp"

extern char** environ;

void AddonTest::SetUp()
{
    // The running-process test sees no process of the machine unless a test supplies one.
    ProcessServices::SetProcessFilter([](pid_t) { return false; });
    Rebind();
}

void AddonTest::TearDown()
{
    addon.Unload();
    GSFault::Clear();
    ProcessServices::SetProcessFilter({});
}

void AddonTest::Reset(const std::string& language)
{
    addon.Unload();
    host::ResetSession(language);
}

void AddonTest::Bind(const std::vector<std::string>& without)
{
    ACAP_OpenResourceModule(TEGULON_RESOURCE_FILE);
    std::string error;
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_TRUE(addon.LoadLinked(&GetExportedFuncAddrs, &SetImportedFuncAddrs, TEGULON_RESOURCE_FILE, &error, without))
        << error;
    // Drops what loading printed, so tests start with an empty transcript.
    host::ClearTranscript();
}

bool AddonTest::TryRun(const std::string& command, std::string* error)
{
    host::CommandContext ctx{&addon};
    std::string why;
    const bool ok = host::RunCommand(ctx, command, &why);
    if (error != nullptr) *error = why;
    return ok;
}

void AddonTest::Run(const std::string& command)
{
    std::string error;
    ASSERT_TRUE(TryRun(command, &error)) << command << ": " << error;
}

GSErrCode AddonTest::InCommand(const std::function<GSErrCode()>& body, const char* name)
{
    return ACAPI_CallUndoableCommand(GS::UniString(name), body);
}

namespace {
std::string ReadAll(int fd)
{
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    return out;
}
}  // namespace

// argv[0] must be a path, since posix_spawn does not search PATH. A status of -1 means that the
// program never started.
ProcessResult RunProgram(const std::vector<std::string>& argv, const std::string& input)
{
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {-1, "", "pipe failed"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The child must not keep the original pipe ends: holding in[1] itself, it would never see the
    // end of its input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without closing the child's ends here, ReadAll would wait forever for the end of the output.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return {-1, "", "spawn failed"};
    }
    // Pipes hold a limited amount, so input, output and errors move at the same time; one after
    // the other, both sides could block.
    std::thread writer([&] {
        size_t done = 0;
        while (done < input.size()) {
            const ssize_t n = write(in[1], input.data() + done, input.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        close(in[1]);
    });
    std::string errText;
    std::thread errReader([&] { errText = ReadAll(err[0]); });
    std::string outText = ReadAll(out[0]);
    writer.join();
    errReader.join();
    close(out[0]);
    close(err[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    // An exit gives its own code, a signal 128 plus its number: signal 9 becomes 137.
    ProcessResult result{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), outText, errText};
    result.peakResidentKiB = usage.ru_maxrss;
    return result;
}

TempDir::TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "tegulon-test-XXXXXX").string();
    // mkdtemp fills in the X characters in place. On failure the path stays empty, and the
    // destructor then removes nothing.
    path = mkdtemp(&tmpl[0]) != nullptr ? tmpl : std::string();
}

TempDir::~TempDir()
{
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

void TempDir::Write(const std::string& name, const std::string& content) const
{
    // The temporary stream closes at the end of the statement, so the file can be read on return.
    std::ofstream(File(name), std::ios::binary) << content;
}
