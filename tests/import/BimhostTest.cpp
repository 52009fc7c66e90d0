// The host program with the real bundle: an import, its undo, and a saved project opened again.
#include <sstream>

#include "ImportFixture.hpp"

namespace {

// Runs the host program as a separate process and judges it by its exit status and printed lines.
// The argument list names the add-on bundle first, then the options and commands, which are
// carried out in order. Both tests stage buildup files, import them in one session that saves the
// project, and open that project in a second session, so what the second one shows comes from the
// saved file and not from a model still in memory.
std::vector<std::string> Session(std::vector<std::string> args)
{
    std::vector<std::string> argv = {BIMHOST_PROGRAM, "--addon", TEGULON_BUNDLE};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

TEST_F(ImportTest, TheHostProgramSavesAnImportAndOpensItAgain)
{
    const std::vector<Layer> layers = {{"Lärchenschalung", "Finish", 0.024, {}}, {"KVH", "Structure", 0.16, {}}};
    Stage("w.json", BuildupJson("Holzständerwand", "Wall", layers));
    Stage("r.json", BuildupJson("Steildach", "Roof", layers));
    TempDir dir;
    const std::string project = dir.File("project.json");
    // The save stands before the undo: the file keeps the import while the session's own model
    // goes back to empty.
    ProcessResult r = RunProgram(Session({"menu 32650 1", "click 5", "save " + project, "undo", "show elements", "quit"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("report: Systemvariante \"Holzständerwand\" wurde erfolgreich importiert."), std::string::npos);
    EXPECT_NE(r.out.find("host: undid \"importFiles\"\nmodel: (empty project)\n"), std::string::npos) << r.out;

    r = RunProgram(Session({"--project", project, "show", "quit"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("model: composite 1 \"Holzständerwand\" usage wall (flags 1)"), std::string::npos) << r.out;
    // The thickness has passed through single precision: 0.024 comes back as about 0.0240000002.
    // The expected text is therefore made from 0.024f widened to double, not from the number in
    // the buildup.
    EXPECT_NE(r.out.find("model:   skin 1: material 4 \"Lärchenschalung\" thickness " + host::Number(double(0.024f))),
              std::string::npos);
    EXPECT_NE(r.out.find("model: element wall "), std::string::npos);
    EXPECT_NE(r.out.find("composite 2 \"Steildach\" outline (2, 2) (2, 0) (0, 0) (0, 2) (2, 2) pivot (2, 2) to (0, 0) "
                         "slope 0.017453292519943295"),
              std::string::npos);
    EXPECT_NE(r.out.find("model: fill 4 \"Concrete Block\" vector spacing 0.0003 x 0.0003"), std::string::npos);
    EXPECT_NE(r.out.find("model: building material 5 \"KVH\" manufacturer \"\""), std::string::npos);

    r = RunProgram(Session({"--project", dir.File("missing.json"), "quit"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot open the project"), std::string::npos);
}

// The model lines of a session's output.
std::string ModelLines(const std::string& out)
{
    std::string lines;
    std::istringstream in(out);
    // With position 0, rfind can match at the start of the line alone, so a line that merely
    // contains the prefix is dropped.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("model: ", 0) == 0) lines += line + "\n";
    return lines;
}

// Whatever a buildup brings, the project saved after its import opens again and holds
// what was saved: a thickness beyond single precision is refused by the host (the
// composite takes its failure path), and names that differ only in bytes that are not
// UTF-8 are one name from the moment they enter the host.
TEST_F(ImportTest, AProjectSavedAfterAHostileImportOpensAgainAsSaved)
{
    struct Case {
        const char* trial;
        std::string file;
        std::vector<std::string> shown;   // parts of the first session's output
    };
    // The thickness is passed as text so that 1e39 reaches the file as written, and the names go
    // in as raw bytes. The first layer keeps a valid 0.1.
    const auto layers = [](const std::string& a, const std::string& b, const std::string& thickness) {
        return "{\"Name\": \"Wand\", \"Type\": \"Wall\", \"Layers\": [{\"Name\": \"" + a +
               "\", \"Type\": \"Finish\", \"thickness\": 0.1}, {\"Name\": \"" + b +
               "\", \"Type\": \"Thermal\", \"thickness\": " + thickness + "}]}";
    };
    const std::string refused = "debug: Error create composite: " + std::to_string(APIERR_BADPARS) + "\n";
    // Single precision ends near 3.4e38, so 1e39 and 1e308 lie beyond it yet are finite as
    // doubles. In the third case 0xFF and 0xFE both become U+FFFD: the second material meets the
    // first one's name, its creation is refused, and the import still reports success.
    const Case cases[] = {
        {"1e39", layers("A", "B", "1e39"), {refused}},
        {"1e308", layers("A", "B", "1e308"), {refused}},
        {"bytes", layers("Lay\xff", "Lay\xfe", "0.2"),
         {"debug: Error while creating the new Building Material: " + std::to_string(APIERR_ATTREXIST) + "\n",
          "report: Systemvariante \"Wand\" wurde erfolgreich importiert.\n",
          "model: building material 4 \"Lay\xEF\xBF\xBD\" manufacturer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trial);
        // gtest has already set the fixture up once; each round sets it up afresh so that no
        // staged file or model carries over.
        SetUp();
        Stage("w.json", c.file);
        TempDir dir;
        const std::string project = dir.File("project.json");
        ProcessResult saved = RunProgram(Session({"menu 32650 1", "click 5", "show", "save " + project, "quit"}));
        ASSERT_EQ(saved.status, 0) << saved.err;
        for (const std::string& part : c.shown) EXPECT_NE(saved.out.find(part), std::string::npos) << part << saved.out;
        if (std::string(c.trial) != "bytes") {
            EXPECT_EQ(saved.out.find("erfolgreich importiert"), std::string::npos);
        }
        ProcessResult opened = RunProgram(Session({"--project", project, "show", "quit"}));
        ASSERT_EQ(opened.status, 0) << opened.err;
        EXPECT_EQ(ModelLines(opened.out), ModelLines(saved.out));
        // Two empty texts would be equal as well, so the comparison above proves something only
        // together with this.
        EXPECT_NE(ModelLines(saved.out), "");
        TearDown();
    }
    // The last round tore the fixture down, and gtest calls TearDown once more after the body.
    SetUp();
}

}  // namespace
