// "Fail the Nth call": an import of the example buildups, into a fresh project and again
// into one that holds them, with one host function failing at its Nth call (transient) or
// from its Nth call on (persistent), for every host function the import calls and every N
// until no fault fires (persistent: N doubling). Each outcome must be clean: a finished run, or the error the
// failure gives; no handle left behind; a model that saves and loads; the files not
// reached still in the folder; one undo step for the whole run.
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "FailureFixture.hpp"

namespace fs = std::filesystem;

namespace {

// Every host function that fault injection can fail.
const std::vector<std::string>& HostFunctions()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {
#define API_FUNC(name, params, args) #name,
#include "acapi/functions.def"
#undef API_FUNC
        };
        n.push_back("BMAllocateHandle");
        n.push_back("BMReallocHandle");
        return n;
    }();
    return names;
}

// The release functions hand the handles back to the host; one that fails keeps them, which
// is the host's matter and nothing the add-on could answer.
bool IsRelease(const std::string& function)
{
    return function.rfind("ACAPI_Dispose", 0) == 0;
}

enum class Scenario { Fresh, Reimport };
enum class Mode { Transient, Persistent };

struct Trial {
    Scenario scenario;
    Mode mode;
};

void PrintTo(const Trial& t, std::ostream* os)
{
    *os << (t.scenario == Scenario::Fresh ? "fresh" : "reimport") << (t.mode == Mode::Transient ? " transient" : " persistent");
}

std::string TrialName(const testing::TestParamInfo<Trial>& info)
{
    return std::string(info.param.scenario == Scenario::Fresh ? "fresh" : "reimport") + "_" +
           (info.param.mode == Mode::Transient ? "transient" : "persistent");
}

class NthCallTest : public FailureTest, public testing::WithParamInterface<Trial> {
protected:
    void StageExamples() const
    {
        for (const auto& entry : fs::directory_iterator(EXAMPLE_BUILDUPS))
            fs::copy_file(entry.path(), Folder() + "/" + entry.path().filename().string(),
                          fs::copy_options::overwrite_existing);
    }
    // A fresh session with the scenario's project and the examples in the folder.
    void Prepare(Scenario scenario)
    {
        SetUp();
        StageExamples();
        if (scenario == Scenario::Reimport) {
            ASSERT_EQ(Import(), NoError);
            ASSERT_TRUE(FolderOrder().empty());
            StageExamples();
        }
        host::ClearTranscript();
    }
    // The buildup files the run reached, from its log.
    std::vector<std::string> Reached() const
    {
        const std::string prefix = "before update filename: " + Folder() + "/";
        std::vector<std::string> files;
        std::istringstream in(Debug());
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0) files.push_back(line.substr(prefix.size()));
        return files;
    }
    // The calls each host function gets in the scenario when nothing fails.
    std::map<std::string, Int32> CallsOfTheScenario(Scenario scenario)
    {
        Prepare(scenario);
        for (const std::string& f : HostFunctions()) GSFault::Arm(f, APIERR_GENERAL, INT32_MAX);
        EXPECT_EQ(Import(), NoError);
        std::map<std::string, Int32> calls;
        for (const std::string& f : HostFunctions())
            if (GSFault::Calls(f) > 0 && !IsRelease(f)) calls[f] = GSFault::Calls(f);
        GSFault::Clear();
        TearDown();
        return calls;
    }
    // One trial; false when the armed fault did not fire (N is past the last call).
    bool RunTrial(Scenario scenario, const std::string& function, Int32 nth, bool persistent)
    {
        Prepare(scenario);
        const std::vector<std::string> order = FolderOrder();
        const size_t steps = host::S().undoSteps.size();
        const Int64 handles = BMLiveHandleCount();
        const GSErrCode injected = function.rfind("BM", 0) == 0 ? GSErrCode(APIERR_MEMFULL) : GSErrCode(APIERR_GENERAL);

        GSFault::Arm(function, injected, nth, persistent);
        const GSErrCode result = Import();
        const bool fired = GSFault::Fired();
        GSFault::Clear();

        const std::vector<std::string> reached = Reached();
        // The outcome: a finished run, the refused command, or the stop the user is told of.
        if (function == "ACAPI_CallUndoableCommand" && fired) {
            EXPECT_EQ(result, injected);
            EXPECT_TRUE(reached.empty());
        } else if (result == APIERR_GENERAL) {
            EXPECT_FALSE(reached.empty());
            if (!reached.empty()) {
                EXPECT_NE(Alerts().find("Der Import wurde bei der Datei \"" + reached.back() + "\" abgebrochen: "),
                          std::string::npos)
                    << Alerts();
            }
        } else {
            EXPECT_EQ(result, NoError);
            if (reached.size() < order.size()) {
                EXPECT_TRUE(HasLine("Error get num!") || Alerts().find("BMAllocateHandle: -108") != std::string::npos)
                    << "a run that ends early says why\n" << Debug() << Alerts();
            }
        }
        // Files are met in folder order; those reached are gone, the others wait.
        EXPECT_LE(reached.size(), order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            if (i < reached.size()) {
                EXPECT_EQ(reached[i], order[i]);
            }
            EXPECT_EQ(Staged(order[i]), i >= reached.size()) << order[i];
        }
        EXPECT_EQ(BMLiveHandleCount(), handles) << "no handle left behind";
        // The model saves and loads again as it is.
        host::Model loaded;
        std::string error;
        const Json::Value saved = M().ToJson();
        EXPECT_TRUE(host::Model::FromJson(saved, &loaded, &error)) << error;
        EXPECT_EQ(loaded.ToJson(), saved);
        // The whole run is one undo step (unless the command itself was refused).
        EXPECT_EQ(host::S().undoSteps.size(), steps + (function == "ACAPI_CallUndoableCommand" && fired ? 0 : 1));
        TearDown();
        return fired;
    }
};

TEST_P(NthCallTest, EveryHostCallOfTheImportFailsInTurn)
{
    const Trial trial = GetParam();
    const std::map<std::string, Int32> calls = CallsOfTheScenario(trial.scenario);
    ASSERT_GT(calls.size(), 20u) << "the import calls the host";
    std::vector<const char*> expected = {"ACAPI_Attribute_Create", "BMAllocateHandle", "ACAPI_CallUndoableCommand"};
    if (trial.scenario == Scenario::Fresh)
        expected.insert(expected.end(), {"ACAPI_Element_Create", "ACAPI_Element_SetProperties"});
    else
        expected.insert(expected.end(), {"ACAPI_Attribute_ModifyExt", "ACAPI_Element_GetElemList",
                                          "ACAPI_ElementList_ModifyPropertyValue"});
    for (const char* f : expected) EXPECT_EQ(calls.count(f), 1u) << f;
    const bool persistent = trial.mode == Mode::Persistent;
    for (const auto& [function, count] : calls) {
        // Transient: every call in turn. Persistent: from calls 1, 2, 4, 8, ... on, since a
        // failure that persists from call N covers much of what one from N + 1 does.
        for (Int32 n = 1;; n = persistent ? 2 * n : n + 1) {
            const std::string name = function + "." + std::to_string(n) + (persistent ? ".persistent" : ".transient");
            SCOPED_TRACE(name);
            if (!RunTrial(trial.scenario, function, n, persistent)) break;
            if (HasFailure()) break;   // the first failing trial says enough
            ASSERT_LE(n, count + 100) << "a failure makes the import call the host again and again";
        }
        if (HasFailure()) break;
    }
    SetUp();
}

INSTANTIATE_TEST_SUITE_P(EveryNthCall, NthCallTest,
                         testing::Values(Trial{Scenario::Fresh, Mode::Transient}, Trial{Scenario::Fresh, Mode::Persistent},
                                         Trial{Scenario::Reimport, Mode::Transient},
                                         Trial{Scenario::Reimport, Mode::Persistent}),
                         TrialName);

}  // namespace
