// File and text utilities.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "AddonTest.hpp"
#include "Environment_Control.h"

namespace {

// Checks the free functions for decoding, letter case, quoting, splitting, folder listing and file
// tests, and the timer. None of them needs a host session, so these are plain tests without the
// add-on fixture. The file tests work in a TempDir that disappears when the test returns, and the
// timer test shares atomics with the timer's thread and ends it through the global timerStop.
TEST(Base64, DecodesAndStopsAtTheFirstByteOutsideTheAlphabet)
{
    // Each character brings 6 bits and only whole bytes come out: "TWE" has 18 bits and gives two
    // bytes, "T" has 6 and gives none. '=' and '\r' end the decoding like any other foreign byte,
    // so "MTIz\r\nNDU=" stops after "123".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"TWFu", "Man"},
        {"TWE", "Ma"},
        {"TQ", "M"},
        {"T", ""},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"MTIzNDU=\r", "12345"},
        {"MTIz\r\nNDU=", "123"},
        {"MTIz NDU=", "123"},
        {"MTIz\xC3\xA4NDU=", "123"},
        {"-MTIz", ""},
        {"////", "\xFF\xFF\xFF"},
        {"+/+/", "\xFB\xFF\xBF"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(base64_decode(in), out) << in;
}

TEST(TextCase, OnlyAsciiLettersChange)
{
    std::string t = "ÄußenWAND-Ceiling 12";
    to_lower(t);
    EXPECT_EQ(t, "Äußenwand-ceiling 12");
    to_upper(t);
    EXPECT_EQ(t, "ÄUßENWAND-CEILING 12");
}

TEST(EscapeQuotes, BackslashBeforeQuotesAndBackslashes)
{
    const std::string in = "a\"b\\c";
    const std::string out = escape_quotes(in);
    EXPECT_EQ(out, "a\\\"b\\\\c");
    EXPECT_EQ(out.size(), in.size() + 2);
    EXPECT_EQ(escape_quotes(""), "");
}

TEST(Explode, FieldsAsTheLineReaderGivesThem)
{
    using V = std::vector<std::string>;
    // A separator at the end adds no empty field, while a leading or doubled one does.
    EXPECT_EQ(explode("a,b,", ','), (V{"a", "b"}));
    EXPECT_EQ(explode(",a,,b", ','), (V{"", "a", "", "b"}));
    EXPECT_EQ(explode("", ','), V{});
    EXPECT_EQ(explode("abc", ','), V{"abc"});
}

TEST(GetDir, ListsEverythingAndAppends)
{
    TempDir dir;
    std::vector<std::string> names{"kept"};
    EXPECT_EQ(getdir(dir.Path(), names), 0);
    // Directory order is not fixed, so the new names are sorted; the first entry stays in place to
    // show that getdir appends.
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept", ".", ".."}));

    dir.Write("Wall A.json", "{}");
    names.clear();
    EXPECT_EQ(getdir(dir.Path(), names), 0);
    EXPECT_EQ(names.size(), 3u);
    EXPECT_NE(std::find(names.begin(), names.end(), "Wall A.json"), names.end());
}

TEST(GetDir, MissingFolderPrintsTheErrorAndKeepsTheList)
{
    std::vector<std::string> names{"kept"};
    testing::internal::CaptureStdout();
    EXPECT_EQ(getdir("/nonexistent/buildups", names), ENOENT);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error(2) opening /nonexistent/buildups\n");
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

TEST(FileExist, PresentExactlyWhenReadable)
{
    TempDir dir;
    dir.Write("download.txt", "MTIz\n");
    EXPECT_TRUE(is_file_exist(dir.File("download.txt").c_str()));
    EXPECT_FALSE(is_file_exist(dir.File("calc.txt").c_str()));
    // Only a regular file that opens for reading is present: a folder is not.
    EXPECT_FALSE(is_file_exist(dir.Path().c_str()));

    // Without read permission. Root reads everything, so the check runs as an
    // unprivileged user in a child process there.
    const std::string locked = dir.File("locked.txt");
    dir.Write("locked.txt", "x");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    if (geteuid() != 0) {
        EXPECT_FALSE(is_file_exist(locked.c_str()));
        return;
    }
    // mkdtemp creates the folder for its owner alone. Without this the child could not enter it,
    // and the file would seem absent for the wrong reason.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after giving up root the process may no longer change it.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        // _exit skips the destructors and the test framework's cleanup, so the child does not
        // delete the parent's folder.
        _exit(is_file_exist(locked.c_str()) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: readable, 3: could not drop privileges";
}

TEST(Timer, RunsOnItsOwnThreadUntilStopped)
{
    std::atomic<int> runs{0};
    std::atomic<bool> onOtherThread{false};
    const auto mainThread = std::this_thread::get_id();
    timer_start([&] {
        if (std::this_thread::get_id() != mainThread) onOtherThread = true;
        ++runs;
    }, 5);
    // The deadline only limits a hanging test; the loop ends as soon as three runs are counted.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (runs < 3 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    timerStop = 1;
    // The stop is read at the start of a cycle: the cycle under way may still run once,
    // and none after it, however the threads are scheduled.
    const int stoppedAt = runs;
    // Leaves time for further cycles, so that a timer which ignored the stop would be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_GE(stoppedAt, 3);
    EXPECT_LE(runs.load(), stoppedAt + 1);
    EXPECT_TRUE(onOtherThread);
}

}  // namespace
