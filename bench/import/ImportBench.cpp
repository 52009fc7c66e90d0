// The import of N generated buildup files of L layers into a fresh project, beside jsoncpp
// parsing the same files alone; and the re-import of B buildups over a project of E
// elements, whose update visits every element once per buildup.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "../common/AddonSession.hpp"
#include "../common/BuildupFiles.hpp"
#include "BuildupImport.hpp"
#include "Property_Test_Helpers.h"

namespace {

using benchbuildups::BuildupText;
using benchbuildups::Folder;
using benchbuildups::PropertiesPerBuildup;
using benchbuildups::Session;
using benchbuildups::Stage;

std::vector<std::string> Buildups(int files, int layers)
{
    std::vector<std::string> texts;
    for (int i = 0; i < files; ++i) texts.push_back(BuildupText(i, layers));
    return texts;
}

void BM_Import(benchmark::State& state)
{
    const std::vector<std::string> texts = Buildups(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        Session session;
        Stage(texts);
        state.ResumeTiming();
        Session::Import();
        state.PauseTiming();
        if (host::S().model.elements.Count() != texts.size()) state.SkipWithError("not every buildup was placed");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel("files");
}

void BM_ParseOnly(benchmark::State& state)
{
    const std::vector<std::string> texts = Buildups(int(state.range(0)), int(state.range(1)));
    Stage(texts);
    for (auto _ : state) {
        for (size_t i = 0; i < texts.size(); ++i) {
            std::ifstream in(Folder() + "/b" + std::to_string(i) + ".json");
            Json::Value root;
            in >> root;
            benchmark::DoNotOptimize(root);
        }
    }
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Folder());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel("files");
}

// The time an import or a parse took: on the clock, and of the processor for this thread
// (which leaves out the waits of the file system, such as a deletion on a disk that
// discards freed blocks at once).
struct Timed {
    double wall = 0, cpu = 0;
};

class Stopwatch {
public:
    Stopwatch() : wall(std::chrono::steady_clock::now()), cpu(ThreadSeconds()) {}
    Timed Stop() const
    {
        return Timed{std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(), ThreadSeconds() - cpu};
    }

private:
    static double ThreadSeconds()
    {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    std::chrono::steady_clock::time_point wall;
    double cpu;
};

// One import session's import command over the files, the session's start and quit left
// out.
Timed TimedImport(const std::vector<std::string>& texts)
{
    Session session;
    Stage(texts);
    const Stopwatch watch;
    Session::Import();
    const Timed t = watch.Stop();
    if (host::S().model.elements.Count() != texts.size()) std::abort();   // not every buildup was placed
    return t;
}

// Reading and parsing the same files with jsoncpp alone.
Timed TimedParse(size_t files)
{
    const Stopwatch watch;
    for (size_t i = 0; i < files; ++i) {
        std::ifstream in(Folder() + "/b" + std::to_string(i) + ".json");
        Json::Value root;
        in >> root;
        benchmark::DoNotOptimize(root);
    }
    return watch.Stop();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The import of N files of L layers against reading and parsing them: the median of fifteen
// rounds of each, as the ratio import ÷ parse (on the clock; "cpu" the same of the
// processor time).
void BM_ImportOverParse(benchmark::State& state)
{
    const std::vector<std::string> texts = Buildups(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        std::vector<double> imports, parses, importsCpu, parsesCpu;
        for (int round = 0; round < 15; ++round) {
            const Timed import = TimedImport(texts);
            Stage(texts);
            const Timed parse = TimedParse(texts.size());
            std::filesystem::remove_all(Folder());
            std::filesystem::create_directories(Folder());
            imports.push_back(import.wall);
            parses.push_back(parse.wall);
            importsCpu.push_back(import.cpu);
            parsesCpu.push_back(parse.cpu);
        }
        const double import = Median(imports), parse = Median(parses);
        state.SetIterationTime(import);
        state.counters["import_ms"] = import * 1e3;
        state.counters["parse_ms"] = parse * 1e3;
        state.counters["import/parse"] = import / parse;
        state.counters["cpu_import/parse"] = Median(importsCpu) / Median(parsesCpu);
    }
}

// The cost of a file in one import of many files against that in one of 1 000: the median
// of three imports of each, on the clock and of the processor; beside it the same for
// reading and parsing the files alone.
void BM_CostPerFileGrowth(benchmark::State& state)
{
    const int many = int(state.range(0)), layers = int(state.range(1));
    const std::vector<std::string> few = Buildups(1000, layers), all = Buildups(many, layers);
    const auto parsePerFile = [](const std::vector<std::string>& texts) {
        Stage(texts);
        const Timed t = TimedParse(texts.size());
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        return t.wall / double(texts.size());
    };
    for (auto _ : state) {
        std::vector<double> small, large, smallCpu, largeCpu, smallParse, largeParse;
        for (int round = 0; round < 3; ++round) {
            const Timed a = TimedImport(few), b = TimedImport(all);
            small.push_back(a.wall / double(few.size()));
            large.push_back(b.wall / double(all.size()));
            smallCpu.push_back(a.cpu / double(few.size()));
            largeCpu.push_back(b.cpu / double(all.size()));
            smallParse.push_back(parsePerFile(few));
            largeParse.push_back(parsePerFile(all));
        }
        const double perFew = Median(small), perMany = Median(large);
        state.SetIterationTime(perMany * double(all.size()));
        state.counters["us_per_file_1000"] = perFew * 1e6;
        state.counters["us_per_file_" + std::to_string(many)] = perMany * 1e6;
        state.counters["growth"] = perMany / perFew;
        state.counters["cpu_growth"] = Median(largeCpu) / Median(smallCpu);
        state.counters["parse_growth"] = Median(largeParse) / Median(smallParse);
    }
}

// A project of E walls over 100 buildups (E/100 walls each), every wall with the
// buildup's properties, built through the host functions.
void BuildProject(int elements)
{
    constexpr int Buildups = 100;
    ACAPI_CallUndoableCommand(GS::UniString("setup"), [&] {
        std::vector<compositeProperties> none;
        std::vector<API_AttributeIndex> composites;
        API_Attribute material;
        std::memset(&material, 0, sizeof material);
        material.header.typeID = API_BuildingMaterialID;
        CHTruncate("Kern", material.header.name, sizeof material.header.name);
        ACAPI_Attribute_Create(&material, nullptr);
        for (int b = 0; b < Buildups; ++b) {
            API_Attribute c;
            std::memset(&c, 0, sizeof c);
            c.header.typeID = API_CompWallID;
            c.header.flags = APICWall_ForWall;
            CHTruncate(("Buildup " + std::to_string(b)).c_str(), c.header.name, sizeof c.header.name);
            c.compWall.nComps = 1;
            c.compWall.totalThick = 0.2;
            API_AttributeDefExt defs;
            std::memset(&defs, 0, sizeof defs);
            defs.cwall_compItems = reinterpret_cast<API_CWallComponent**>(BMAllocateHandle(sizeof(API_CWallComponent), ALLOCATE_CLEAR, 0));
            defs.cwall_compLItems = reinterpret_cast<API_CWallLineComponent**>(BMAllocateHandle(2 * sizeof(API_CWallLineComponent), ALLOCATE_CLEAR, 0));
            (*defs.cwall_compItems)[0] = API_CWallComponent{material.header.index, 1, 1, 0.2};
            (*defs.cwall_compLItems)[0] = (*defs.cwall_compLItems)[1] = API_CWallLineComponent{1, 1, 0};
            ACAPI_Attribute_CreateExt(&c, &defs);
            ACAPI_DisposeAttrDefsHdlsExt(&defs);
            composites.push_back(c.header.index);
        }
        createPropertyGroup("Wall");
        GS::Array<API_PropertyDefinition> definitions;
        API_Element probe;
        for (int p = 0; p < PropertiesPerBuildup; ++p) {
            API_PropertyDefinition d =
                PropertyTestHelpers::CreateProperty(globalPropGroup, ("Eigenschaft " + std::to_string(p)).c_str());
            ACAPI_Property_CreatePropertyDefinition(d);
            definitions.Push(d);
        }
        for (int e = 0; e < elements; ++e) {
            API_Element w;
            std::memset(&w, 0, sizeof w);
            w.header.typeID = API_WallID;
            ACAPI_Element_GetDefaults(&w, nullptr);
            w.wall.endC = API_Coord{1, 0};
            w.wall.modelElemStructureType = API_CompositeStructure;
            w.wall.composite = composites[size_t(e % Buildups)];
            ACAPI_Element_Create(&w, nullptr);
            if (e == 0) {
                GS::Array<API_ClassificationSystemItemPair> pairs;
                ACAPI_Element_GetClassificationItems(w.header.guid, pairs);
                for (API_PropertyDefinition& d : definitions) {
                    d.availability.Push(pairs[0].second);
                    ACAPI_Property_ChangePropertyDefinition(d);
                }
            }
            GS::Array<API_Property> values;
            for (const API_PropertyDefinition& d : definitions) {
                API_Property p;
                p.definition = d;
                p.isDefault = false;
                p.value.singleVariant.variant.type = API_PropertyStringValueType;
                p.value.singleVariant.variant.uniStringValue = GS::UniString("Wert " + std::to_string(e % Buildups));
                values.Push(p);
            }
            ACAPI_Element_SetProperties(w.header.guid, values);
        }
        (void)probe;
        return NoError;
    });
    Session::Forget();
}

void BM_Reimport(benchmark::State& state)
{
    const int elements = int(state.range(0)), buildups = int(state.range(1));
    Session session;
    BuildProject(elements);
    std::vector<std::string> texts;
    for (int b = 0; b < buildups; ++b) texts.push_back(BuildupText(b * 3, 2));   // walls "Buildup 0", "Buildup 3", ...
    for (auto _ : state) {
        state.PauseTiming();
        Stage(texts);
        state.ResumeTiming();
        Session::Import();
        state.PauseTiming();
        Session::Forget();
        state.ResumeTiming();
    }
    const double visits = double(elements) * buildups;
    state.counters["visit"] = benchmark::Counter(visits, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Import)->ArgsProduct({{10, 100, 1000}, {5, 20}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOnly)->ArgsProduct({{10, 100, 1000}, {5, 20}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportOverParse)->Args({300, 20})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CostPerFileGrowth)->Args({30000, 20})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reimport)->ArgsProduct({{1000, 10000, 100000}, {1, 10, 100}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
