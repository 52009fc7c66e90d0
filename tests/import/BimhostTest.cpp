// The host program with the real bundle: an import, its undo, and a saved project opened again.
#include "ImportFixture.hpp"

namespace {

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
    ProcessResult r = RunProgram(Session({"menu 32650 1", "click 5", "save " + project, "undo", "show elements", "quit"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("report: Systemvariante \"Holzständerwand\" wurde erfolgreich importiert."), std::string::npos);
    EXPECT_NE(r.out.find("host: undid \"importFiles\"\nmodel: (empty project)\n"), std::string::npos) << r.out;

    r = RunProgram(Session({"--project", project, "show", "quit"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("model: composite 1 \"Holzständerwand\" usage wall (flags 1)"), std::string::npos) << r.out;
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

}  // namespace
