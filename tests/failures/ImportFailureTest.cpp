// The import's failure rows that no other suite provokes: a host function failing at a
// chosen call, or a bad file, and what the row says stays, is deleted or is written.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "FailureFixture.hpp"

namespace {

const std::vector<Layer> oneLayer = {{"Kern", "Structure", 0.2, {}}};
const std::vector<std::vector<std::string>> tagged = {
    {"Kürzel", "AW-1", "ALL_MODEL_DESCRIPTION"},
    {"Brand", "REI 90", "FireRating (Pset_WallCommon)"},
    {"Tragwerk", "tragend", "LoadBearing (Pset_WallCommon)"},
    {"Lage", "innen", "FUNCTION_PARAM"},
};
const std::string general = std::to_string(APIERR_GENERAL);

// A new wall with properties, imported while one host function fails.
TEST_F(FailureTest, PropertyStepFailuresOfANewElement)
{
    struct Case {
        const char* trial;
        const char* function;
        std::function<Int32(FailureTest&)> nth;   // 0: every call
        std::function<void(FailureTest&, const host::StoredElement&)> check;
    };
    const Case cases[] = {
        // No group: the definitions are built for the null group and the host refuses them.
        {"ACAPI_Property_CreatePropertyGroup.every.persistent", "ACAPI_Property_CreatePropertyGroup", nullptr,
         [](FailureTest& t, const host::StoredElement& w) {
             EXPECT_TRUE(t.HasLine("property group create error: " + general));
             EXPECT_TRUE(t.M().properties.Groups().empty());
             EXPECT_EQ(globalPropGroup.guid, APINULLGuid);
             EXPECT_TRUE(t.HasLine("property create definition error: " + std::to_string(APIERR_BADID)));
             EXPECT_TRUE(w.properties.empty());
             EXPECT_TRUE(w.ifc.empty());
             EXPECT_EQ(w.idText, "");
         }},
        // A definition neither created nor fetched: no value and no tag action.
        {"ACAPI_Property_CreatePropertyDefinition.every.persistent", "ACAPI_Property_CreatePropertyDefinition", nullptr,
         [](FailureTest& t, const host::StoredElement& w) {
             EXPECT_TRUE(t.HasLine("property create definition error: " + general));
             EXPECT_EQ(t.Debug().find("property name exist!"), std::string::npos);
             EXPECT_TRUE(w.properties.empty());
             EXPECT_TRUE(w.ifc.empty());
             EXPECT_EQ(w.idText, "");
             EXPECT_EQ(t.Category(w, API_ElemCategory_Position), "Undefined");
         }},
        // A refused value write is logged; the tags act all the same.
        {"ACAPI_Element_SetProperties.every.persistent", "ACAPI_Element_SetProperties", nullptr,
         [](FailureTest& t, const host::StoredElement& w) {
             EXPECT_TRUE(t.HasLine("prop value set error " + general));
             EXPECT_TRUE(w.properties.empty());
             EXPECT_EQ(w.idText, "AW-1");
             ASSERT_NE(t.IFC(w, "FireRating"), nullptr);
             EXPECT_EQ(t.Category(w, API_ElemCategory_Position), "Interior");
         }},
        // A failed IFC write is logged; the string values are not affected.
        {"ACAPI_Element_SetIFCProperty.every.persistent", "ACAPI_Element_SetIFCProperty", nullptr,
         [](FailureTest& t, const host::StoredElement& w) {
             EXPECT_TRUE(t.HasLine("SET IFC error: " + general));
             EXPECT_TRUE(w.ifc.empty());
             EXPECT_EQ(t.Value(w, "Brand"), "REI 90");
             EXPECT_EQ(t.Value(w, "Tragwerk"), "tragend");
             EXPECT_EQ(t.Category(w, API_ElemCategory_StructuralFunction), "Load-Bearing Element");
         }},
        // The element ID text: an element that cannot be read is left alone without a message
        // (the first read is the ID text's, the second the categories').
        {"ACAPI_Element_Get.1.transient", "ACAPI_Element_Get", [](FailureTest&) { return 1; },
         [](FailureTest& t, const host::StoredElement& w) {
             EXPECT_EQ(w.idText, "");
             EXPECT_EQ(t.Debug().find("ACAPI_Element_ChangeParameters"), std::string::npos);
             EXPECT_EQ(t.Category(w, API_ElemCategory_Position), "Interior");
         }},
        {"ACAPI_Element_ChangeParameters.every.persistent", "ACAPI_Element_ChangeParameters", nullptr,
         [](FailureTest& t, const host::StoredElement& w) {
             EXPECT_EQ(w.idText, "");
             EXPECT_NE(t.Debug().find("ACAPI_Element_ChangeParameters: " + general), std::string::npos);
             EXPECT_NE(t.Transcript().find("beep"), std::string::npos);
             EXPECT_EQ(t.Value(w, "Kürzel"), "AW-1");
         }},
        // The categories: an unreadable element is only logged.
        {"ACAPI_Element_Get.2.transient", "ACAPI_Element_Get", [](FailureTest&) { return 2; },
         [](FailureTest& t, const host::StoredElement& w) {
             EXPECT_TRUE(t.HasLine("ACAPI_Element_Get"));
             EXPECT_EQ(t.Debug().find("Do_SetElemCategories:"), std::string::npos);
             EXPECT_EQ(t.Category(w, API_ElemCategory_StructuralFunction), "Undefined");
             EXPECT_EQ(w.idText, "AW-1");
         }},
        // The category listing after the four gates fails: no category changes.
        {"ACAPI_Database.5.transient", "ACAPI_Database", [](FailureTest&) { return 5; },
         [](FailureTest& t, const host::StoredElement& w) {
             EXPECT_TRUE(t.HasLine("Do_SetElemCategories:"));
             EXPECT_EQ(t.Category(w, API_ElemCategory_StructuralFunction), "Undefined");
             EXPECT_EQ(t.Category(w, API_ElemCategory_Position), "Undefined");
             EXPECT_EQ(t.Value(w, "Lage"), "innen");
         }},
        // The first category's value listing fails: that category alone stays.
        {"ACAPI_Database.6.transient", "ACAPI_Database", [](FailureTest&) { return 6; },
         [](FailureTest& t, const host::StoredElement& w) {
             EXPECT_EQ(t.Category(w, API_ElemCategory_StructuralFunction), "Undefined");
             EXPECT_EQ(t.Category(w, API_ElemCategory_Position), "Interior");
         }},
        // The current value that cannot be read is reported; the value is set all the same.
        {"ACAPI_Element_GetCategoryValue.after-gates.transient", "ACAPI_Element_GetCategoryValue",
         [](FailureTest& t) { return Int32(4 * t.M().properties.categories.size() + 1); },
         [](FailureTest& t, const host::StoredElement& w) {
             EXPECT_NE(t.Debug().find("ACAPI_Element_GetCategoryValue (): " + general), std::string::npos);
             EXPECT_EQ(t.Category(w, API_ElemCategory_StructuralFunction), "Load-Bearing Element");
             EXPECT_EQ(t.Category(w, API_ElemCategory_Position), "Interior");
         }},
        // A refused setting is reported and the next category is still handled.
        {"ACAPI_Element_SetCategoryValue.1.transient", "ACAPI_Element_SetCategoryValue",
         [](FailureTest&) { return 1; },
         [](FailureTest& t, const host::StoredElement& w) {
             EXPECT_NE(t.Debug().find("ACAPI_Element_SetCategoryValue 1(): " + general), std::string::npos);
             EXPECT_EQ(t.Category(w, API_ElemCategory_StructuralFunction), "Undefined");
             EXPECT_EQ(t.Category(w, API_ElemCategory_Position), "Interior");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trial);
        SetUp();
        Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, tagged));
        const Int64 handles = BMLiveHandleCount();
        GSFault::Arm(c.function, APIERR_GENERAL, c.nth ? c.nth(*this) : 0);
        EXPECT_EQ(Import(), NoError);
        EXPECT_TRUE(GSFault::Fired());
        EXPECT_EQ(BMLiveHandleCount(), handles);
        EXPECT_FALSE(Staged("w.json"));
        EXPECT_NE(Reports().find("Systemvariante \"Wand\" wurde erfolgreich importiert."), std::string::npos);
        const auto walls = ElementsOf(API_WallID);
        if (walls.size() == 1u) c.check(*this, *walls[0]);
        else ADD_FAILURE() << walls.size() << " walls";
        TearDown();
    }
    SetUp();
}

// The wall's defaults that cannot be read go unnoticed: only the creation's result decides
// (this host refuses a wall record that holds no defaults).
TEST_F(FailureTest, AWallWhoseDefaultsCannotBeReadIsPlacedOnlyIfTheHostTakesIt)
{
    Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, tagged));
    GSFault::Arm("ACAPI_Element_GetDefaults", APIERR_GENERAL);   // ACAPI_Element_GetDefaults.every.persistent
    ASSERT_EQ(Import(), NoError);
    EXPECT_TRUE(GSFault::Fired());
    EXPECT_EQ(Debug().find("ACAPI_Element_GetDefaults"), std::string::npos) << "the failure itself goes unnoticed";
    const bool placed = !ElementsOf(API_WallID).empty();
    EXPECT_EQ(HasLine("Wall created successfully"), placed);
    EXPECT_EQ(Debug().find("Wall create error ") != std::string::npos, !placed);
    EXPECT_NE(Reports().find("Systemvariante \"Wand\" wurde erfolgreich importiert."), std::string::npos);
    EXPECT_EQ(DefinitionsNamed("Brand"), placed ? 1u : 0u) << "no properties without an element";
}

// A later buildup of the same type finds the group and the definitions; its look-ups fail.
TEST_F(FailureTest, LookUpFailuresOfALaterBuildupOfTheType)
{
    struct Case {
        const char* trial;
        const char* function;
        const char* line;   // what is logged
        bool valuesWritten;
    };
    const Case cases[] = {
        {"ACAPI_Property_GetPropertyGroup.every.persistent", "ACAPI_Property_GetPropertyGroup",
         "get group error ", true},
        {"ACAPI_Property_GetPropertyDefinitions.every.persistent", "ACAPI_Property_GetPropertyDefinitions",
         "property name exist! trying to get it ...", false},
        {"ACAPI_Property_GetPropertyDefinition.every.persistent", "ACAPI_Property_GetPropertyDefinition",
         "property with name Brand exists", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trial);
        SetUp();
        Stage("a.json", BuildupJson("Wand A", "Wall", oneLayer, tagged));
        ASSERT_EQ(Import(), NoError);
        Stage("b.json", BuildupJson("Wand B", "Wall", oneLayer, {{"Brand", "EI 30", "FireRating (Pset_WallCommon)"}}));
        host::ClearTranscript();
        GSFault::Arm(c.function, APIERR_GENERAL);
        EXPECT_EQ(Import(), NoError);
        EXPECT_TRUE(GSFault::Fired());
        EXPECT_NE(Debug().find(c.line), std::string::npos) << Debug();
        const host::StoredElement* b = ByComposite("Wand B");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Value(*b, "Brand"), c.valuesWritten ? "EI 30" : "<none>");
        EXPECT_EQ(IFC(*b, "FireRating") != nullptr, c.valuesWritten) << "no value, no tag action";
        TearDown();
    }
    SetUp();
}

// A layer whose material exists already but cannot be looked up, or whose modification fails.
TEST_F(FailureTest, MaterialFailuresOfALayerNamedLikeAnExistingMaterial)
{
    // "General" is a standard material (index 1); "Kern" is new.
    const std::string file = BuildupJson("Wand", "Wall", {{"General", "Finish", 0.1, {}}, {"Kern", "Structure", 0.2, {}}});

    // ACAPI_Attribute_Get.after-fills.transient: the look-up fails; the layer has no skin.
    Stage("w.json", file);
    GSFault::Arm("ACAPI_Attribute_Get", APIERR_GENERAL, SpacingCalls("ACAPI_Attribute_Get") + 1);
    ASSERT_EQ(Import(), NoError);
    EXPECT_TRUE(GSFault::Fired());
    EXPECT_TRUE(HasLine("error getting attribute " + general));
    ASSERT_NE(Composite("Wand"), nullptr);
    ASSERT_EQ(Composite("Wand")->skins.size(), 1u);
    EXPECT_EQ(Composite("Wand")->skins[0].buildingMaterial, Material("Kern")->head.index);

    // ACAPI_Attribute_Modify.after-fills.transient: the material keeps its settings and is used.
    TearDown();
    SetUp();
    const API_AttributeIndex before = Material("General")->cutFill;
    Stage("w.json", file);
    GSFault::Arm("ACAPI_Attribute_Modify", APIERR_GENERAL, SpacingCalls("ACAPI_Attribute_Modify") + 1);
    ASSERT_EQ(Import(), NoError);
    EXPECT_TRUE(GSFault::Fired());
    EXPECT_EQ(Material("General")->cutFill, before);
    ASSERT_EQ(Composite("Wand")->skins.size(), 2u);
    EXPECT_EQ(Composite("Wand")->skins[0].buildingMaterial, 1);
}

// The fill spacing: a fill whose definition cannot be read, or whose change is refused,
// stays; the next row follows.
TEST_F(FailureTest, FillSpacingFailuresLeaveThatFillAlone)
{
    struct Case {
        const char* trial;
        const char* function;
        Int32 nth;
        size_t unchanged;   // the row that stays
    };
    const Case cases[] = {
        {"ACAPI_Attribute_GetDef.1.transient", "ACAPI_Attribute_GetDef", 1, 0},
        {"ACAPI_Attribute_Modify.2.transient", "ACAPI_Attribute_Modify", 2, 1},
        {"ACAPI_Attribute_Get.4.transient", "ACAPI_Attribute_Get", 4, 3},
    };
    const char* names[] = {"Concrete Block", "Rigid Insulation", "Masonry Block", "Plaster"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trial);
        SetUp();
        GSFault::Arm(c.function, APIERR_GENERAL, c.nth);
        ASSERT_EQ(Import(), NoError);
        EXPECT_TRUE(GSFault::Fired());
        EXPECT_EQ(Debug(), "Change Fill start !\nimport Files!\nreading files in directory are 2\n");
        auto& fills = M().attributes.fills;
        for (size_t i = 0; i < 4; ++i) {
            const host::StoredFill* f = fills.ByIndex(fills.IndexOf(names[i]));
            EXPECT_EQ(f->xSpacing == 0.001, i == c.unchanged) << names[i];
            EXPECT_EQ((f->head.flags & 2) == 0, i == c.unchanged) << names[i];
        }
        TearDown();
    }
    SetUp();
}

// A buildup file that cannot be deleted is imported all the same and stays, so the next
// run meets an existing composite. Root ignores permissions: the file is made immutable.
class ImmutableFile {
public:
    explicit ImmutableFile(const std::string& path) : path(path) { supported = Set(true); }
    ~ImmutableFile() { Set(false); }
    bool Supported() const { return supported; }
private:
    bool Set(bool on)
    {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return ok;
    }
    std::string path;
    bool supported = false;
};

TEST_F(FailureTest, AFileThatCannotBeDeletedIsImportedAndMetAgain)
{
    Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, {{"Brand", "REI 90"}}));
    const ImmutableFile immutable(Folder() + "/w.json");
    if (!immutable.Supported()) GTEST_SKIP() << "the file system keeps no immutable flag";
    ASSERT_EQ(Import(), NoError);
    EXPECT_TRUE(HasLine("file was NOT removed " + Folder() + "/w.json"));
    EXPECT_TRUE(Staged("w.json"));
    EXPECT_EQ(ElementsOf(API_WallID).size(), 1u);
    EXPECT_NE(Reports().find("wurde erfolgreich importiert."), std::string::npos);

    host::ClearTranscript();
    ASSERT_EQ(Import(), NoError);
    EXPECT_NE(Reports().find("Systemvariante \"Wand\" wurde in diesen Plan bereits importiert!"), std::string::npos);
    EXPECT_EQ(ElementsOf(API_WallID).size(), 1u);
    EXPECT_TRUE(Staged("w.json"));
}

// A file rejected in the reader's second stage: the group was found or created first.
TEST_F(FailureTest, ARejectionInTheBodyComesAfterTheGroup)
{
    Stage("bad.json", R"({"Name": "Late", "Type": "Dach", "Layers": [{"Name": "X", "thickness": "dick"}]})");
    EXPECT_EQ(Import(), APIERR_GENERAL);
    EXPECT_TRUE(Staged("bad.json"));
    ASSERT_EQ(M().properties.Groups().size(), 1u);
    EXPECT_EQ(M().properties.Groups()[0].name.ToUtf8(), "Drovan Kelt Property Group Dach");
    EXPECT_EQ(M().attributes.materials.IndexOf("X"), 0);
}

// The re-import update, with one host function failing in the second import.
TEST_F(FailureTest, UpdateFailuresOfAReimport)
{
    struct Case {
        const char* trial;
        const char* function;
        bool last;                  // fail only the last call of the second import
        const char* line;           // logged, or nullptr for no message
        const char* value;          // "Wert" afterwards
        const char* added;          // "Neu" afterwards
        const char* second;         // "Zwei" afterwards (added before "Neu")
    };
    const std::string badId = std::to_string(APIERR_BADID);
    const Case cases[] = {
        {"ACAPI_Element_GetElemList.every.persistent", "ACAPI_Element_GetElemList", false, nullptr, "alt", "<none>", "<none>"},
        {"ACAPI_Attribute_Get.last.transient", "ACAPI_Attribute_Get", true, nullptr, "alt", "<none>", "<none>"},
        {"ACAPI_Element_GetPropertyDefinitions.every.persistent", "ACAPI_Element_GetPropertyDefinitions", false,
         "BINGO!! name is Wand", "alt", "<none>", "<none>"},
        {"ACAPI_ElementList_ModifyPropertyValue.every.persistent", "ACAPI_ElementList_ModifyPropertyValue", false,
         nullptr, "alt", "n", "z"},
        // The group is not found: the addition has no group, and the host refuses it.
        {"ACAPI_Property_GetPropertyGroups.2.transient", "ACAPI_Property_GetPropertyGroups", false,
         "ERROR ADD NEW PROPERTY ", "neu", "n", "<none>"},
        // The added property's value is refused: logged, and the update goes on.
        {"ACAPI_Element_SetProperties.every.persistent", "ACAPI_Element_SetProperties", false,
         "SET ELEMENT PROPERTY ERROR ", "neu", "<none>", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trial);
        const auto scenario = [&](Int32 nth) {
            SetUp();
            Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, {{"Wert", "alt"}}));
            EXPECT_EQ(Import(), NoError);
            Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, {{"Wert", "neu"}, {"Neu", "n"}, {"Zwei", "z"}}));
            host::ClearTranscript();
            GSFault::Arm(c.function, APIERR_GENERAL, nth);
            EXPECT_EQ(Import(), NoError);
        };
        Int32 nth = std::string(c.trial).find(".2.") != std::string::npos ? 2 : 0;
        if (c.last) {
            scenario(INT32_MAX);
            nth = GSFault::Calls(c.function);
            TearDown();
        }
        const Int64 handles = BMLiveHandleCount();
        scenario(nth);
        EXPECT_TRUE(GSFault::Fired());
        EXPECT_EQ(BMLiveHandleCount(), handles);
        if (c.line != nullptr)
            EXPECT_NE(Debug().find(c.line), std::string::npos) << Debug();
        else
            EXPECT_EQ(Debug().find("ERROR"), std::string::npos) << Debug();
        ASSERT_EQ(ElementsOf(API_WallID).size(), 1u);
        const host::StoredElement& w = *ElementsOf(API_WallID)[0];
        EXPECT_EQ(Value(w, "Wert"), c.value);
        EXPECT_EQ(Value(w, "Neu"), c.added);
        EXPECT_EQ(Value(w, "Zwei"), c.second);
        if (std::string(c.function) == "ACAPI_Element_SetProperties") {
            EXPECT_EQ(DefinitionsNamed("Neu"), 1u) << "added all the same";
            EXPECT_EQ(DefinitionsNamed("Zwei"), 1u) << "the update went on";
        }
        TearDown();
    }
    SetUp();
}

// A failed classification read after an addition ends the whole import through the
// assertion; the files not yet reached wait for the next import.
TEST_F(FailureTest, AFailedClassificationReadOfTheUpdateEndsTheImport)
{
    Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, {{"Wert", "alt"}}));
    ASSERT_EQ(Import(), NoError);
    Stage("a.json", BuildupJson("Wand", "Wall", oneLayer, {{"Neu", "1"}}));
    Stage("b.json", BuildupJson("Wand", "Wall", oneLayer, {{"Neu", "2"}}));
    const std::vector<std::string> order = FolderOrder();
    host::ClearTranscript();
    GSFault::Arm("ACAPI_Element_GetClassificationItems", APIERR_GENERAL, 1);
    EXPECT_EQ(Import(), APIERR_GENERAL);
    EXPECT_NE(Alerts().find("\"Assertion\" \"ACAPI_Element_GetClassificationItems (elemGuid, "
                            "classificationSystemItemPairs) returned with APIERR_GENERAL.\""),
              std::string::npos)
        << Alerts();
    EXPECT_NE(Alerts().find("Der Import wurde bei der Datei \"" + order[0] + "\" abgebrochen: "), std::string::npos);
    EXPECT_FALSE(Staged(order[0]));
    EXPECT_TRUE(Staged(order[1]));
    EXPECT_EQ(DefinitionsNamed("Neu"), 1u) << "the addition stays";
}

// A marker that cannot be opened counts as absent and stays.
TEST_F(FailureTest, AMarkerThatCannotBeOpenedStays)
{
    for (const char* path : {downloadMarkerPath, calcMarkerPath}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(symlink("/nonexistent/marker", path), 0);
        host::ClearTranscript();
        checkForDownload(0);
        checkForCalculations(0);
        EXPECT_EQ(Debug(), "it DOESNT exist\nit DOESNT exist\n");
        struct stat st;
        EXPECT_EQ(lstat(path, &st), 0) << "the marker stays";
        unlink(path);
    }
}

}  // namespace
