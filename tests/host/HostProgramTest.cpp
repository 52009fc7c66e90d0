// The host program from the outside: a session run as a process.
#include "AddonTest.hpp"

namespace {

ProcessResult Host(const std::vector<std::string>& args, const std::string& input = "")
{
    std::vector<std::string> argv{BIMHOST_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, input);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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

}  // namespace
