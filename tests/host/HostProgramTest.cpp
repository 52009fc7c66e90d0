// The host program from the outside: a session run as a process.
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AddonTest.hpp"

namespace {

ProcessResult Host(const std::vector<std::string>& args, const std::string& input = "")
{
    std::vector<std::string> argv{BIMHOST_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, input);
}

// A session in a process under a resource limit (a prlimit option, "--fsize=BYTES" or
// "--as=BYTES"). A write beyond the file size limit fails with EFBIG rather than ending
// the process: the signal it would raise is ignored, and stays so across exec.
ProcessResult LimitedHost(const std::string& limit, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"/usr/bin/prlimit", limit, BIMHOST_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &before);
    ProcessResult r = RunProgram(argv);
    sigaction(SIGXFSZ, &before, nullptr);
    // A program built with coverage counters cannot write them under the limit either; its
    // lines about that are the counters', not the session's.
    std::string err;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("libgcov profiling error:", 0) != 0) err += line + "\n";
    r.err = err;
    return r;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Content(const std::string& file)
{
    std::ostringstream out;
    out << std::ifstream(file, std::ios::binary).rdbuf();
    return out.str();
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(HostProgram, RunsASessionFromArgumentsAndPrefixesEveryKindOfLine)
{
    // Only the session's own processes count as running, so the failed start returns at once.
    const ProcessResult r = Host({"--addon", TEGULON_BUNDLE, "--own-processes", "menu 32650 1", "fail posix_spawn 11",
                                  "click 2", "click 5", "steps", "quit"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "host: add-on \"Drovan Kelt Importer\"")) << r.out;
    EXPECT_TRUE(Has(r.out, "debug: Open web view\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "debug: import Files!\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "host: the palette closed\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "host: undo steps: \"Importer\" \"importFiles\"\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "host: FreeData returned 0\n")) << r.out;
}

TEST(HostProgram, ReadsCommandsFromStandardInputWithoutArguments)
{
    const ProcessResult r = Host({"--addon", TEGULON_BUNDLE}, "say hello there\n# a comment\n\nmenu 32650 1\npalettes\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "host: hello there\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "[5 Import buildups]")) << r.out;
    EXPECT_TRUE(Has(r.out, "host: FreeData returned 0\n")) << "unloaded at the end of input";
}

TEST(HostProgram, RefusesBadInputWithOneLineAndNonZeroStatus)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"--addon", "/nonexistent/Tegulon.so"}, 1, "bimhost: cannot load /nonexistent/Tegulon.so"},
        {{"--addon", GSROOT_LIBRARY}, 1, "is no add-on: it does not export GetExportedFuncAddrs"},
        {{"--addon", TEGULON_BUNDLE, "frobnicate"}, 2, "bimhost: unknown command: frobnicate"},
        {{"--addon", TEGULON_BUNDLE, "click 5"}, 2, "bimhost: no palette is open"},
        {{"--addon", TEGULON_BUNDLE, "menu 32650 x"}, 2, "bimhost: not a fitting number: x"},
        {{"--addon", TEGULON_BUNDLE, "menu 32650"}, 2, "bimhost: usage: menu RESID ITEM"},
        {{"--addon", TEGULON_BUNDLE, "fail ACAPI_Element_Get 12 0"}, 2, "bimhost: not a fitting number: 0"},
        {{"--addon", TEGULON_BUNDLE, "undo"}, 2, "bimhost: nothing to undo"},
        {{"--addon", TEGULON_BUNDLE, "--project", "/nonexistent.json"}, 1, "bimhost: cannot open the project"},
        {{"--addon"}, 2, "bimhost: --addon needs a bundle path"},
        {{"--bogus"}, 2, "bimhost: unknown option --bogus"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = Host(c.args);
        EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
        EXPECT_TRUE(Has(r.err, c.message)) << r.err;
        EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(HostProgram, AnInjectedFailureReachesTheAddon)
{
    const ProcessResult r = Host({"--addon", TEGULON_BUNDLE, "fail ACAPI_RegisterModelessWindow 0x81060001 1",
                                  "menu 32650 1", "click -1", "menu 32650 1", "quit"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the first registration fails.
    const std::string line = "debug: ACAPI_RegisterModelessWindow failed\n";
    const size_t first = r.out.find(line);
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(line, first + 1), std::string::npos) << r.out;
}

TEST(HostProgram, AHostWithoutTheServiceRegistrationIsDeclined)
{
    const ProcessResult r = Host({"--addon", TEGULON_BUNDLE, "--without", "ACAPI_Register_SupportedService"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.out, "type 0")) << r.out;
    EXPECT_TRUE(Has(r.err, "declined to load")) << r.err;
}

TEST(HostProgram, SavedProjectOpensAgain)
{
    TempDir dir;
    const std::string file = dir.File("project.json");
    ProcessResult r = Host({"--addon", TEGULON_BUNDLE, "save " + file});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Host({"--addon", TEGULON_BUNDLE, "--project", file, "show"});
    EXPECT_EQ(r.status, 0) << r.err;
    dir.Write("bad.json", "{\"format\": 3}");
    r = Host({"--addon", TEGULON_BUNDLE, "--project", dir.File("bad.json")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "not a saved project")) << r.err;
}

// A save that cannot be written whole (here: beyond its process's file size limit) leaves
// the project saved before as it was and no new file beside it; one that can replaces it.
TEST(HostProgram, AFailedSaveLeavesTheSavedProjectAsItWas)
{
    TempDir dir;
    const std::string file = dir.File("project.json");
    ProcessResult r = Host({"--addon", TEGULON_BUNDLE, "save " + file});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string saved = Content(file);
    ASSERT_GT(saved.size(), 4096u);

    r = LimitedHost("--fsize=4096", {"--addon", TEGULON_BUNDLE, "--language", "GER", "save " + file});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "bimhost: cannot write " + file + " (in \"save " + file + "\")\n");
    EXPECT_EQ(Content(file), saved);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"project.json"});
    r = Host({"--addon", TEGULON_BUNDLE, "--project", file, "show fills"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "model: fill 2 \"Solid Fill\"")) << r.out;

    r = Host({"--addon", TEGULON_BUNDLE, "--language", "GER", "save " + file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"project.json"});
    r = Host({"--addon", TEGULON_BUNDLE, "--project", file, "show fills"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "model: fill 2 \"Vollfläche\"")) << r.out;
}

// Whatever the file given as the project is, the host refuses it with one line and status 1
// before it loads the add-on; nothing waits for a writer or reads without end.
TEST(HostProgram, ADamagedProjectIsRefusedWithOneLine)
{
    TempDir dir;
    const std::string good = dir.File("good.json");
    ASSERT_EQ(Host({"--addon", TEGULON_BUNDLE, "save " + good}).status, 0);
    const std::string saved = Content(good);
    ASSERT_TRUE(Has(saved, "\"pens\" : 255,") && Has(saved, "\"stampCounter\" : 0") &&
                Has(saved, "\"Empty Fill\"") && Has(saved, "\"Solid Fill\""));
    const std::string fifo = dir.File("fifo.json");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.File("folder.json"));
    const std::string damaged = "bimhost: damaged project file: ";
    std::string zeros = "{\"format\": \"bimhost-project-1\", \"attributes\": [0";
    for (int i = 0; i < 4 << 20; ++i) zeros += ",0";   // 8 MB of text, some 400 MB as a document
    zeros += "]}";

    struct Case {
        const char* trial;
        std::string content;   // written to <trial>.json unless the file is one of those above
        std::string line;      // how the line on standard error begins
        bool underMemoryLimit = false;
    };
    const std::string opening = "bimhost: cannot open the project " + dir.File("");
    const Case cases[] = {
        {"/dev/zero", "", "bimhost: cannot open the project /dev/zero\n"},
        {"fifo", "", opening + "fifo.json\n"},
        {"folder", "", opening + "folder.json\n"},
        {"empty", " ", opening + "empty.json: * Line 1, Column 2 Syntax error: value, object or array expected.\n"},
        {"truncated", saved.substr(0, saved.size() / 2), opening + "truncated.json: * Line "},
        {"nested", std::string(100000, '[') + std::string(100000, ']'),
         opening + "nested.json: Exceeded stackLimit in readValue().\n"},
        {"uint64", Replaced(saved, "\"pens\" : 255", "\"pens\" : 18446744073709551615"),
         damaged + "\"pens\" is out of range\n"},
        {"1e19", Replaced(saved, "\"stampCounter\" : 0", "\"stampCounter\" : 1e19"),
         damaged + "\"stampCounter\" is out of range\n"},
        {"-1e19", Replaced(saved, "\"stampCounter\" : 0", "\"stampCounter\" : -1e19"),
         damaged + "\"stampCounter\" is missing or of the wrong type\n"},
        {"text count", Replaced(saved, "\"pens\" : 255", "\"pens\" : \"255\""),
         damaged + "\"pens\" is missing or of the wrong type\n"},
        {"real count", Replaced(saved, "\"pens\" : 255", "\"pens\" : 25.5"),
         damaged + "\"pens\" is missing or of the wrong type\n"},
        {"list as object", Replaced(saved, "\"list\" : []", "\"list\" : {}"),
         damaged + "\"list\" is missing or of the wrong type\n"},
        {"name of two lines",
         Replaced(Replaced(saved, "\"Empty Fill\"", "\"Zwei\\nZeilen\""), "\"Solid Fill\"", "\"Zwei\\nZeilen\""),
         damaged + "two attributes named \"Zwei Zeilen\"\n"},
        {"too large for the memory", zeros, opening + "too large for the memory.json: too large for the memory at hand\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trial);
        std::string file = c.trial;
        if (file[0] != '/') file = dir.File(file + ".json");
        if (!c.content.empty()) dir.Write(std::string(c.trial) + ".json", c.content);
        ProcessResult r{};
        if (c.underMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
            continue;   // the sanitizer's shadow memory does not fit under an address space limit
#endif
            r = LimitedHost("--as=" + std::to_string(64 << 20), {"--addon", TEGULON_BUNDLE, "--project", file, "show"});
        } else {
            r = Host({"--addon", TEGULON_BUNDLE, "--project", file, "show"});
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind(c.line, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.back(), '\n');
        EXPECT_FALSE(Has(r.out, "host: add-on")) << r.out;
    }
}

// A text of a project that is not UTF-8 enters the host as every text does, each bad byte
// as U+FFFD, so that the project saved from it opens again as it was shown.
TEST(HostProgram, AProjectTextThatIsNotUtf8OpensAsTheHostKeepsIt)
{
    TempDir dir;
    const std::string file = dir.File("project.json"), again = dir.File("again.json");
    ASSERT_EQ(Host({"--addon", TEGULON_BUNDLE, "save " + file}).status, 0);
    dir.Write("project.json", Replaced(Content(file), "\"Empty Fill\"", "\"Leer\xff\""));
    ProcessResult r = Host({"--addon", TEGULON_BUNDLE, "--project", file, "show fills", "save " + again});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string shown = r.out.substr(0, r.out.find("host: saved"));
    EXPECT_TRUE(Has(shown, "model: fill 1 \"Leer\xEF\xBF\xBD\" empty")) << shown;
    r = Host({"--addon", TEGULON_BUNDLE, "--project", again, "show fills"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("host: FreeData")), shown);
}

}  // namespace
