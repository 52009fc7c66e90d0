// Buildup files that nobody here wrote: entries that are not files, files replaced while
// they are read, buildups too large for the host's records, long names, and re-imports
// next to the user's own properties. Also the order of what the user is shown.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "DGDriver.h"
#include "ImportFixture.hpp"

namespace fs = std::filesystem;

namespace {

const std::vector<Layer> oneLayer = {{"Kern", "Structure", 0.2, {}}};

// The sanitizers keep shadow memory of their own: what a program takes is not measured, nor
// limited, under them.
constexpr bool UnderSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// The address space of this process, in bytes.
size_t AddressSpace()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmSize:", 0) == 0) return size_t(std::stoul(line.substr(7))) * 1024;
    return 0;
}

class HostileInputTest : public ImportTest {
protected:
    void TearDown() override
    {
        DBSetSink(nullptr);
        ImportTest::TearDown();
    }

    // Where a line of the whole transcript stands first ("debug: ...", "alert: ..."), or npos.
    size_t LineAt(const std::string& line) const
    {
        const std::string all = "\n" + Transcript();
        const size_t at = all.find("\n" + line + "\n");
        return at;
    }
    bool HasReport(const std::string& text) const { return ("\n" + Reports()).find("\n" + text + "\n") != std::string::npos; }
    // The value of the definition of that title in the named group, "<none>" when none.
    std::string GroupValue(const host::StoredElement& e, const std::string& group, const std::string& title) const
    {
        for (const API_PropertyGroup& g : M().properties.Groups()) {
            if (g.name.ToUtf8() != group) continue;
            const API_PropertyDefinition* d = M().properties.FindDefinition(g.guid, GS::UniString(title));
            if (d == nullptr) return "<none>";
            const host::StoredPropertyValue* v = e.FindValue(d->guid);
            return v != nullptr ? v->value.uniStringValue.ToUtf8() : "<none>";
        }
        return "<none>";
    }
    // A buildup "Riesenaufbau" of about that many bytes, written into the folder; it returns
    // its size. Its bulk is layer properties with texts of 200 bytes, whose document jsoncpp
    // holds in about three times the bytes of the file. Its type is no kind of element, so
    // that its import reads the file, makes its materials and its composite, and places
    // nothing.
    size_t StageLargeBuildup(const std::string& file, size_t bytes) const
    {
        constexpr size_t layers = 1000;
        const std::string text(190, 'k');
        const size_t perLayer = bytes / layers / (text.size() + 50) + 1;
        std::ofstream out(Folder() + "/" + file, std::ios::binary);
        out << R"({"Name": "Riesenaufbau", "Type": "Sonderbauteil", "Layers": [)";
        for (size_t l = 0; l < layers; ++l) {
            out << (l > 0 ? "," : "") << R"({"Name": "Schicht )" << l << R"(", "Type": "Thermal", "thickness": 0.01, )"
                << R"("Properties": [)";
            for (size_t k = 0; k < perLayer; ++k)
                out << (k > 0 ? "," : "") << R"({"Name": "Kennwert )" << k << R"(", "Value": ")" << text << l << "-" << k
                    << R"(", "Type": ""})";
            out << "]}";
        }
        out << R"(], "Properties": []})";
        return size_t(out.tellp());
    }
    // A group of the user's own with one text definition of that title, available for
    // walls, and the wall's value of it.
    void UserValue(const API_Guid& wall, const std::string& group, const std::string& title, const std::string& value)
    {
        ASSERT_EQ(InCommand([&] {
                      API_PropertyGroup g;
                      g.guid = APINULLGuid;
                      g.name = GS::UniString(group);
                      const API_PropertyGroup* existing = nullptr;
                      for (const API_PropertyGroup& known : M().properties.Groups())
                          if (known.name == g.name) existing = &known;
                      if (existing != nullptr)
                          g = *existing;
                      else if (GSErrCode err = ACAPI_Property_CreatePropertyGroup(g))
                          return err;
                      API_PropertyDefinition d;
                      d.guid = APINULLGuid;
                      d.groupGuid = g.guid;
                      d.name = GS::UniString(title);
                      d.collectionType = API_PropertySingleCollectionType;
                      d.valueType = API_PropertyStringValueType;
                      d.defaultValue.basicValue.singleVariant.variant.type = API_PropertyStringValueType;
                      d.availability.Push(M().elements.Find(wall)->classificationItem);
                      if (GSErrCode err = ACAPI_Property_CreatePropertyDefinition(d)) return err;
                      API_Property p;
                      p.definition = d;
                      p.isDefault = false;
                      p.value.singleVariant.variant.type = API_PropertyStringValueType;
                      p.value.singleVariant.variant.uniStringValue = GS::UniString(value);
                      GS::Array<API_Property> list;
                      list.Push(p);
                      return ACAPI_Element_SetProperties(wall, list);
                  }),
                  NoError);
    }
};

// A named pipe, a device behind a symbolic link, a folder and a link to nowhere: none is
// opened (nothing hangs, nothing reads without end), each is met as a file that cannot be
// opened and stays; a regular file behind a link is imported.
TEST_F(HostileInputTest, EntriesThatAreNotRegularFilesAreNotOpened)
{
    struct Case {
        const char* entry;
        std::function<int(const std::string&)> make;
    };
    const Case cases[] = {
        {"pipe.json", [](const std::string& p) { return mkfifo(p.c_str(), 0600); }},
        {"zero.json", [](const std::string& p) { return symlink("/dev/zero", p.c_str()); }},
        {"folder.json", [](const std::string& p) { return mkdir(p.c_str(), 0700); }},
        {"nowhere.json", [](const std::string& p) { return symlink((p + ".missing").c_str(), p.c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        SetUp();
        ASSERT_EQ(c.make(Folder() + "/" + c.entry), 0) << std::strerror(errno);
        TempDir outside;
        outside.Write("real.json", BuildupJson("Wand", "Wall", oneLayer));
        ASSERT_EQ(symlink(outside.File("real.json").c_str(), (Folder() + "/link.json").c_str()), 0);
        ASSERT_EQ(Import(), NoError);
        EXPECT_TRUE(HasReport("Unable to open file")) << Reports();
        EXPECT_TRUE(HasReport("Systemvariante \"Wand\" wurde erfolgreich importiert.")) << Reports();
        EXPECT_TRUE(Staged(c.entry));
        EXPECT_FALSE(Staged("link.json")) << "the link that was read goes";
        EXPECT_TRUE(fs::exists(outside.File("real.json"))) << "what it pointed to stays";
        EXPECT_EQ(ElementsOf(API_WallID).size(), 1u);
        TearDown();
    }
    SetUp();
}

// The portal window stores a new version of the file while the import reads the old one:
// the old one is imported, the new one stays for the next import, which brings it in.
TEST_F(HostileInputTest, AFileReplacedWhileItIsReadStays)
{
    Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, {{"Version", "alt"}}));
    const std::string path = Folder() + "/w.json";
    bool replaced = false;
    // The host's own handling of the debug output, with the replacement at the moment the
    // file has been read and not yet removed.
    DBSetSink([&](const std::string& text) {
        std::string& partial = host::S().debugPartial;
        partial += text;
        for (size_t nl; (nl = partial.find('\n')) != std::string::npos;) {
            const std::string line = partial.substr(0, nl);
            partial.erase(0, nl + 1);
            host::Emit(host::OutputKind::Debug, line);
            if (line == "AFTER CREATE PROPERTY GROUP" && !replaced) {
                std::ofstream(path + ".part", std::ios::binary)
                    << BuildupJson("Wand", "Wall", oneLayer, {{"Version", "neu"}});
                replaced = std::rename((path + ".part").c_str(), path.c_str()) == 0;
            }
        }
    });
    ASSERT_EQ(Import(), NoError);
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(HasLine("file was NOT removed " + path));
    ASSERT_TRUE(Staged("w.json"));
    ASSERT_EQ(ElementsOf(API_WallID).size(), 1u);
    EXPECT_EQ(Value(*ElementsOf(API_WallID)[0], "Version"), "alt");

    ASSERT_EQ(Import(), NoError);
    EXPECT_FALSE(Staged("w.json"));
    EXPECT_EQ(Value(*ElementsOf(API_WallID)[0], "Version"), "neu");
}

// More layers than a composite's 16-bit skin count holds: no composite, no material, no
// group is made for the file; the user is told which file; the file stays. As many layers
// as a composite holds are imported.
TEST_F(HostileInputTest, ABuildupOfTooManyLayersMakesNothing)
{
    struct Case {
        size_t layers;
        bool imported;
    };
    const Case cases[] = {{32767, true}, {32768, false}, {65537, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        SetUp();
        Stage("gross.json", BuildupJson("Riesenwand", "Wall", std::vector<Layer>(c.layers, Layer{"L", "Finish", 0.01, {}})));
        const Int32 materials = M().attributes.materials.Count();
        ASSERT_EQ(Import(), NoError);
        if (c.imported) {
            EXPECT_TRUE(HasReport("Systemvariante \"Riesenwand\" wurde erfolgreich importiert.")) << Reports();
            ASSERT_NE(Composite("Riesenwand"), nullptr);
            EXPECT_EQ(Composite("Riesenwand")->skins.size(), c.layers);
            EXPECT_EQ(ElementsOf(API_WallID).size(), 1u);
            EXPECT_FALSE(Staged("gross.json"));
        } else {
            EXPECT_EQ(Reports(), "Die Datei \"gross.json\" wurde nicht importiert: " + std::to_string(c.layers) +
                                    " Schichten, höchstens 32767 sind möglich.\n");
            EXPECT_EQ(M().attributes.composites.Count(), 0);
            EXPECT_EQ(M().attributes.materials.Count(), materials);
            EXPECT_TRUE(M().properties.Groups().empty());
            EXPECT_TRUE(ElementsOf(API_WallID).empty());
            EXPECT_TRUE(Staged("gross.json"));
        }
        TearDown();
    }
    SetUp();
}

// A new composite whose index does not fit the placement's 16 bits places nothing, rather
// than an element on the composite that the cut index names.
TEST_F(HostileInputTest, ACompositeIndexBeyondSixteenBitsPlacesNoElement)
{
    Stage("w.json", BuildupJson("Erste", "Wall", oneLayer));
    ASSERT_EQ(Import(), NoError);
    host::StoredComposite filler = *Composite("Erste");
    for (Int32 i = M().attributes.composites.Count(); i < 32767; ++i) {
        filler.head.name = "Aufbau " + std::to_string(i + 1);
        M().attributes.composites.Add(filler);
    }
    Stage("w.json", BuildupJson("Letzte", "Wall", oneLayer, {{"Hersteller", "X"}}));
    host::ClearTranscript();
    ASSERT_EQ(Import(), NoError);
    ASSERT_NE(Composite("Letzte"), nullptr);
    EXPECT_EQ(Composite("Letzte")->head.index, 32768);
    EXPECT_TRUE(HasLine("composite index 32768 does not fit the placement"));
    ASSERT_EQ(ElementsOf(API_WallID).size(), 1u) << "only the first buildup's wall";
    EXPECT_EQ(ElementsOf(API_WallID)[0]->composite, Composite("Erste")->head.index);
}

// A buildup name longer than the host keeps: the re-import finds its elements by the
// name as the host keeps it (255 bytes, not splitting a character).
TEST_F(HostileInputTest, AReimportFindsTheElementsOfAnOverlongName)
{
    const std::string names[] = {std::string(300, 'w'), std::string(254, 'w') + "\xC3\xA4" + std::string(40, 'x')};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        SetUp();
        Stage("w.json", BuildupJson(name, "Wall", oneLayer, {{"Stand", "alt"}}));
        ASSERT_EQ(Import(), NoError);
        Stage("w.json", BuildupJson(name, "Wall", oneLayer, {{"Stand", "neu"}}));
        host::ClearTranscript();
        ASSERT_EQ(Import(), NoError);
        EXPECT_NE(Reports().find("bereits importiert"), std::string::npos);
        ASSERT_EQ(ElementsOf(API_WallID).size(), 1u);
        EXPECT_EQ(Value(*ElementsOf(API_WallID)[0], "Stand"), "neu");
        TearDown();
    }
    SetUp();
}

// A re-import writes and empties only the buildup property groups' values: the user's own
// groups keep theirs, also a definition named like one of the buildup's titles.
TEST_F(HostileInputTest, AReimportLeavesTheUsersOwnGroupsAlone)
{
    // A title that is not UTF-8 is compared as the host keeps it, so it is found again.
    const std::string raw = "{\"Name\": \"Wand\", \"Type\": \"Wall\", \"Layers\": [{\"Name\": \"Kern\"}], \"Properties\": [";
    Stage("w.json", raw + "{\"Name\": \"Wert\", \"Value\": \"alt\"}, {\"Name\": \"F\xC3\xA4llt weg\", \"Value\": \"f\"}, "
                          "{\"Name\": \"Gr\xff\", \"Value\": \"1\"}]}");
    ASSERT_EQ(Import(), NoError);
    const API_Guid wall = ElementsOf(API_WallID).at(0)->guid;
    UserValue(wall, "User Notes", "Notiz", "keep me");
    UserValue(wall, "User Notes", "Wert", "mine");
    Stage("w.json", raw + "{\"Name\": \"Wert\", \"Value\": \"neu\"}, {\"Name\": \"Gr\xfe\", \"Value\": \"2\"}]}");
    ASSERT_EQ(Import(), NoError);
    const host::StoredElement& w = *M().elements.Find(wall);
    const std::string own = "Drovan Kelt Property Group Wall";
    struct Case {
        const char* group;
        const char* title;
        const char* value;
    };
    const Case cases[] = {
        {own.c_str(), "Wert", "neu"},
        {own.c_str(), "Fällt weg", ""},   // named no more: emptied
        {own.c_str(), "Gr\xEF\xBF\xBD", "2"},
        {"User Notes", "Notiz", "keep me"},
        {"User Notes", "Wert", "mine"},
    };
    for (const Case& c : cases) EXPECT_EQ(GroupValue(w, c.group, c.title), c.value) << c.group << " / " << c.title;
    EXPECT_EQ(DefinitionsNamed("Gr\xEF\xBF\xBD"), 1u);
}

// The re-import applies the tags again: the category values follow the file's new texts.
TEST_F(HostileInputTest, AReimportWritesTheCategoryValues)
{
    const auto tags = [](const char* loadBearing, const char* function) {
        return std::vector<std::vector<std::string>>{{"Tragwerk", loadBearing, "LoadBearing (Pset_WallCommon)"},
                                                     {"Lage", function, "FUNCTION_PARAM"}};
    };
    Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, tags("tragend", "außen")));
    ASSERT_EQ(Import(), NoError);
    Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, tags("nichttragend", "innen")));
    ASSERT_EQ(Import(), NoError);
    const host::StoredElement& w = *ElementsOf(API_WallID).at(0);
    EXPECT_EQ(Category(w, API_ElemCategory_StructuralFunction), "Non-Load-Bearing Element");
    EXPECT_EQ(Category(w, API_ElemCategory_Position), "Interior");
    EXPECT_FALSE(IFC(w, "LoadBearing")->value.boolValue);
}

// What the user is shown comes where the import fixes it, seen in the model at the moment
// of each alert: the success alert after the placement and before any property is
// written; the "bereits importiert" alert before the composite is modified, and also
// when the modification fails.
TEST_F(HostileInputTest, TheAlertsComeWhereTheImportPutsThem)
{
    struct Seen {
        std::string text;
        size_t walls, values, skins;
    };
    const auto record = std::make_shared<std::vector<Seen>>();   // outlives the test with the handler
    std::vector<Seen>& seen = *record;
    DGDriver_SetAlertHandler([this, record](const DGAlertRecord& a) {
        const auto walls = ElementsOf(API_WallID);
        const host::StoredComposite* c = Composite("Wand");
        record->push_back(Seen{a.largeText.ToUtf8(), walls.size(), walls.empty() ? 0 : walls[0]->properties.size(),
                            c != nullptr ? c->skins.size() : 0});
        return short(1);
    });
    const std::vector<Layer> twoLayers = {{"Kern", "Structure", 0.2, {}}, {"Putz", "Finish", 0.01, {}}};
    Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, {{"Wert", "a"}}));
    ASSERT_EQ(Import(), NoError);
    Stage("w.json", BuildupJson("Wand", "Wall", twoLayers, {{"Wert", "b"}}));
    ASSERT_EQ(Import(), NoError);
    Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, {{"Wert", "c"}}));
    GSFault::Arm("ACAPI_Attribute_ModifyExt", APIERR_GENERAL);
    ASSERT_EQ(Import(), NoError);
    GSFault::Clear();
    const std::string success = "Systemvariante \"Wand\" wurde erfolgreich importiert.";
    const std::string already = "Systemvariante \"Wand\" wurde in diesen Plan bereits importiert!";
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, success);
    EXPECT_EQ(seen[0].walls, 1u) << "after the placement";
    EXPECT_EQ(seen[0].values, 0u) << "before the properties";
    EXPECT_EQ(seen[1].text, already);
    EXPECT_EQ(seen[1].skins, 1u) << "before the modification";
    EXPECT_EQ(Composite("Wand")->skins.size(), 2u);
    EXPECT_EQ(seen[2].text, already) << "a failed modification is told all the same";
    EXPECT_EQ(Value(*ElementsOf(API_WallID)[0], "Wert"), "b");
}

// A buildup of about 100 MiB is read from its bytes as they were read, without further
// copies of them or of its document: the host program's peak stays below five times the
// file (the document itself takes about three).
TEST_F(HostileInputTest, ALargeBuildupPeaksBelowFiveTimesItsSize)
{
    if (UnderSanitizer()) GTEST_SKIP() << "the sanitizers' own memory is counted in the peak";
    const size_t size = StageLargeBuildup("gross.json", size_t(100) << 20);
    const ProcessResult r = RunProgram({BIMHOST_PROGRAM, "--addon", TEGULON_BUNDLE, "menu 32650 1", "click 5", "quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("report: Systemvariante \"Riesenaufbau\" wurde erfolgreich importiert.\n"), std::string::npos);
    EXPECT_FALSE(Staged("gross.json"));
    EXPECT_LT(double(r.peakResidentKiB) * 1024, 5.0 * double(size))
        << "peak " << r.peakResidentKiB / 1024 << " MiB for a file of " << size / (1024 * 1024) << " MiB";
}

// When memory runs out while a file is read, the user is told which file is too large; the
// file stays, the run ends as after a broken file, and nothing reaches the host. The import
// runs in a child whose address space holds the file's bytes and half as much again, but
// not its document.
TEST_F(HostileInputTest, ABuildupTooLargeForTheMemoryIsToldAndStays)
{
    if (UnderSanitizer()) GTEST_SKIP() << "an address-space limit does not go with the sanitizers' shadow memory";
    const size_t size = StageLargeBuildup("gross.json", size_t(32) << 20);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        const rlimit limit{AddressSpace() + size * 3 / 2, RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
        const GSErrCode result = Import();
        const std::string seen = std::to_string(result) + "\n" + Reports() +
                                 (Transcript().find("an exception left the command") != std::string::npos ? "escaped\n" : "");
        const bool written = write(fds[1], seen.data(), seen.size()) == ssize_t(seen.size());
        _exit(written ? 0 : 4);
    }
    close(fds[1]);
    std::string seen;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(seen, std::to_string(APIERR_GENERAL) +
                        "\nDie Datei \"gross.json\" ist zu groß für den Import: der Arbeitsspeicher reicht nicht aus.\n");
    EXPECT_TRUE(Staged("gross.json"));
}

}  // namespace
