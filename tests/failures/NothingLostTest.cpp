// Nothing is lost: an import through the host program with the real bundle, stopped by a
// bad file or a host failure, leaves every file it had not reached in the folder; the
// project saved after the stop opens again, and the next import brings in the rest.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "FailureFixture.hpp"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Session(std::vector<std::string> args)
{
    std::vector<std::string> argv = {BIMHOST_PROGRAM, "--addon", TEGULON_BUNDLE};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// The composite name of each example buildup file.
std::map<std::string, std::string> ExampleNames()
{
    std::map<std::string, std::string> names;
    for (const auto& entry : fs::directory_iterator(EXAMPLE_BUILDUPS)) {
        std::ifstream in(entry.path());
        Json::Value root;
        in >> root;
        names[entry.path().filename().string()] = root["Name"].asString();
    }
    return names;
}

std::vector<std::string> LinesStarting(const std::string& out, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

std::vector<std::string> ReachedIn(const std::string& out, const std::string& folder)
{
    const std::string prefix = "debug: before update filename: " + folder + "/";
    std::vector<std::string> files;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) files.push_back(line.substr(prefix.size()));
    return files;
}

TEST_F(FailureTest, AnInterruptedImportLosesNothing)
{
    struct Case {
        const char* trial;
        std::vector<std::string> before;   // session commands ahead of the import
        const char* stop;                  // a part of the alert that tells of the stop
    };
    const Case cases[] = {
        {"bad-file.not-json", {}, "abgebrochen: * Line 1, Column 1"},
        {"ACAPI_Element_GetClassificationItems.2.transient", {"fail ACAPI_Element_GetClassificationItems 0x81060001 2"},
         "ACAPI_Element_GetClassificationItems (elemGuid, classificationSystemItemPairs) returned with APIERR_GENERAL."},
        {"ACAPI_Attribute_GetNum.2.persistent", {"fail ACAPI_Attribute_GetNum 0x81060001 2+"}, nullptr},
    };
    const std::map<std::string, std::string> names = ExampleNames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trial);
        SetUp();
        for (const auto& entry : fs::directory_iterator(EXAMPLE_BUILDUPS))
            fs::copy_file(entry.path(), Folder() + "/" + entry.path().filename().string());
        const bool badFile = std::string(c.trial).rfind("bad-file", 0) == 0;
        if (badFile) Stage("kaputt.json", "this is no buildup");
        const std::vector<std::string> order = FolderOrder();
        TempDir dir;
        const std::string project = dir.File("after-stop.json");

        std::vector<std::string> commands = {"menu 32650 1"};
        commands.insert(commands.end(), c.before.begin(), c.before.end());
        for (const char* command : {"click 5", "clear-faults", "show"}) commands.push_back(command);
        commands.push_back("save " + project);
        commands.push_back("quit");
        ProcessResult r = RunProgram(Session(commands));
        ASSERT_EQ(r.status, 0) << r.err;
        if (c.stop != nullptr)
            EXPECT_NE(r.out.find(c.stop), std::string::npos) << r.out;
        else
            EXPECT_NE(r.out.find("debug: Error get num!\n"), std::string::npos) << r.out;

        // Every file the run had not reached is still there; of those reached only the bad one.
        const std::vector<std::string> reached = ReachedIn(r.out, Folder());
        ASSERT_FALSE(reached.empty());
        if (badFile) {
            EXPECT_EQ(reached.back(), "kaputt.json");
        }
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(Staged(order[i]), i >= reached.size() || order[i] == "kaputt.json") << order[i];
        const std::vector<std::string> made = LinesStarting(r.out, "model: composite ");

        // The project saved after the stop opens again with all it held; the next import
        // brings in every file the first one had not reached.
        if (badFile) fs::remove(Folder() + "/kaputt.json");
        r = RunProgram(Session({"--project", project, "menu 32650 1", "click 5", "show", "quit"}));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(FolderOrder().empty());
        const std::vector<std::string> now = LinesStarting(r.out, "model: composite ");
        for (const std::string& line : made)
            EXPECT_NE(std::find(now.begin(), now.end(), line), now.end()) << line;
        for (size_t i = reached.size(); i < order.size(); ++i) {
            const std::string shown = "\"" + names.at(order[i]) + "\" usage";
            EXPECT_NE(r.out.find(shown), std::string::npos) << order[i] << "\n" << r.out;
        }
        EXPECT_EQ(now.size(), made.size() + (order.size() - reached.size()));
        TearDown();
    }
    SetUp();
}

}  // namespace
