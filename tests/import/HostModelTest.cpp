// The host model as the import relies on it: attributes by index and name, refusals,
// element records, memos and the saved project.
#include <cstring>
#include <limits>

#include "ImportFixture.hpp"

namespace {

// Calls the API functions in the test's own process and checks both their error codes and the host
// model behind them. The helpers build zeroed records and create materials inside a command,
// because the host refuses model changes made outside one. What the calls leave behind is then
// read back through the API or directly from the shared host state, which M() exposes by
// reference. The last test takes that model through its JSON form into a second model and compares
// the two.
class HostModelTest : public AddonTest {
protected:
    // The record starts as all zeros, and index 0 is what makes ACAPI_Attribute_Get search by
    // name. The name is cut to fit the header's fixed buffer, so a long one arrives here
    // shortened.
    API_Attribute Named(API_AttrTypeID type, const char* name)
    {
        API_Attribute a;
        std::memset(&a, 0, sizeof a);
        a.header.typeID = type;
        CHTruncate(name, a.header.name, sizeof a.header.name);
        return a;
    }
    // The name travels through uniStringNamePtr while the header's own name stays empty, so it is
    // not limited by that buffer. The string is a local of the lambda and must live until the
    // create call has returned. The index is copied out even when the creation fails, so callers
    // should look at the error code first.
    GSErrCode CreateMaterial(const std::string& name, API_AttributeIndex* index = nullptr)
    {
        return InCommand([&] {
            API_Attribute a = Named(API_BuildingMaterialID, "");
            GS::UniString uniName(name, CC_UTF8);
            a.header.uniStringNamePtr = &uniName;
            const GSErrCode err = ACAPI_Attribute_Create(&a, nullptr);
            if (index != nullptr) *index = a.header.index;
            return err;
        });
    }
    host::Model& M() { return host::S().model; }
};

TEST_F(HostModelTest, AttributesAreFoundByIndexAndByName)
{
    API_AttributeIndex index = 0;
    ASSERT_EQ(CreateMaterial("Lehmputz", &index), NoError);
    EXPECT_EQ(CreateMaterial("Lehmputz"), APIERR_ATTREXIST);
    EXPECT_EQ(CreateMaterial("lehmputz"), NoError);   // names are told apart by letter case

    API_Attribute byName = Named(API_BuildingMaterialID, "Lehmputz");
    ASSERT_EQ(ACAPI_Attribute_Get(&byName), NoError);
    EXPECT_EQ(byName.header.index, index);
    API_Attribute byIndex = Named(API_BuildingMaterialID, "");
    byIndex.header.index = index;
    ASSERT_EQ(ACAPI_Attribute_Get(&byIndex), NoError);
    EXPECT_STREQ(byIndex.header.name, "Lehmputz");
    // Equal identities show that both searches reached the same attribute, not two that happen to
    // share a name.
    EXPECT_EQ(byIndex.header.guid, byName.header.guid);

    API_Attribute missing = Named(API_BuildingMaterialID, "Nichts");
    EXPECT_EQ(ACAPI_Attribute_Get(&missing), APIERR_BADNAME);
    // The name is still in the record, but a nonzero index takes precedence: the error changes
    // from a bad name to a bad index.
    missing.header.index = 999;
    EXPECT_EQ(ACAPI_Attribute_Get(&missing), APIERR_BADINDEX);
    API_AttributeIndex count = 0;
    ASSERT_EQ(ACAPI_Attribute_GetNum(API_BuildingMaterialID, &count), NoError);
    EXPECT_EQ(count, 5);   // three standard ones and the two above
}

TEST_F(HostModelTest, ALongNameIsFoundByTheFirst255BytesOfIt)
{
    // The name is 302 bytes long, 300 letters and a two-byte character, so the cut at 255 falls
    // well before its end.
    const std::string longName = std::string(300, 'x') + "ä";
    ASSERT_EQ(CreateMaterial(longName), NoError);
    API_Attribute a = Named(API_BuildingMaterialID, longName.c_str());   // cut to 255 bytes
    EXPECT_EQ(std::strlen(a.header.name), 255u);
    ASSERT_EQ(ACAPI_Attribute_Get(&a), NoError);
    GS::UniString full;
    a.header.uniStringNamePtr = &full;
    // The first call filled in the index, so this one goes by index and hands out the uncut name
    // through the string pointer.
    ASSERT_EQ(ACAPI_Attribute_Get(&a), NoError);
    EXPECT_EQ(full.ToUtf8(), longName);
}

TEST_F(HostModelTest, ModelChangesNeedAnUndoableCommand)
{
    API_Attribute a = Named(API_BuildingMaterialID, "Draußen");
    EXPECT_EQ(ACAPI_Attribute_Create(&a, nullptr), APIERR_REFUSEDCMD);
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.typeID = API_WallID;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&e, nullptr), NoError);
    // The record is made complete so that the missing command is the one reason for the refusal;
    // the same record is accepted below.
    e.wall.endC = API_Coord{1, 0};
    EXPECT_EQ(ACAPI_Element_Create(&e, nullptr), APIERR_REFUSEDCMD);
    EXPECT_EQ(InCommand([&] { return ACAPI_Element_Create(&e, nullptr); }), NoError);
    // One element, not two: the refused call stored nothing.
    EXPECT_EQ(M().elements.Count(), 1u);
}

TEST_F(HostModelTest, TheHostRefusesBrokenRecords)
{
    // Inside this lambda the checks must be EXPECT ones. A fatal ASSERT returns without a value,
    // which does not compile in a function that returns an error code.
    InCommand([&] {
        API_Element slab;
        std::memset(&slab, 0, sizeof slab);
        slab.header.typeID = API_SlabID;
        EXPECT_EQ(ACAPI_Element_GetDefaults(&slab, nullptr), NoError);
        EXPECT_EQ(ACAPI_Element_Create(&slab, nullptr), APIERR_BADPOLY);   // a slab needs its outline
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        // Five coordinates in one contour. The arrays count from 1, so each needs a slot more than
        // its count: 6 coordinates and 2 contour ends, with slot 0 unused. The fifth coordinate
        // repeats the first to close the square.
        slab.slab.poly = API_Polygon{5, 1, 0};
        memo.coords = reinterpret_cast<API_Coord**>(BMAllocateHandle(6 * sizeof(API_Coord), ALLOCATE_CLEAR, 0));
        memo.pends = reinterpret_cast<Int32**>(BMAllocateHandle(2 * sizeof(Int32), ALLOCATE_CLEAR, 0));
        const API_Coord square[] = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
        std::memcpy(*memo.coords, square, sizeof square);
        (*memo.pends)[1] = 4;   // does not end at the last coordinate
        EXPECT_EQ(ACAPI_Element_Create(&slab, &memo), APIERR_BADPOLY);
        (*memo.pends)[1] = 5;
        // The outline is valid from here on, so the next refusal comes from the composite index.
        slab.slab.modelElemStructureType = API_CompositeStructure;
        slab.slab.composite = 7;   // no such composite
        EXPECT_EQ(ACAPI_Element_Create(&slab, &memo), APIERR_BADINDEX);
        // The composite field still holds 7, and the slab is accepted: the index matters only
        // while the structure type is composite.
        slab.slab.modelElemStructureType = API_BasicStructure;
        EXPECT_EQ(ACAPI_Element_Create(&slab, &memo), NoError);
        ACAPI_DisposeElemMemoHdls(&memo);

        // The zeroed record claims no skins and the definitions hold no handles, so there is
        // nothing to build a composite from.
        API_Attribute c = Named(API_CompWallID, "Ohne Schichten");
        API_AttributeDefExt defs;
        std::memset(&defs, 0, sizeof defs);
        EXPECT_EQ(ACAPI_Attribute_CreateExt(&c, &defs), APIERR_BADPARS);
        API_Element other;
        std::memset(&other, 0, sizeof other);
        other.header.typeID = API_ZoneID;
        EXPECT_EQ(ACAPI_Element_GetDefaults(&other, nullptr), APIERR_BADELEMENTTYPE);
        return NoError;
    });
    API_Element unknown;
    std::memset(&unknown, 0, sizeof unknown);
    // A freshly made identity belongs to no element, which gives a well-formed request that finds
    // nothing.
    unknown.header.guid = host::NewGuid();
    EXPECT_EQ(ACAPI_Element_Get(&unknown), APIERR_BADID);
}

// Values a saved project could not keep (infinity, NaN) are refused as bad parameters.
TEST_F(HostModelTest, TheHostRefusesValuesThatAreNotFinite)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    InCommand([&] {
        // Every composite below refers to this material by the index that the creation writes into
        // the header, so a refusal cannot be due to a missing material.
        API_Attribute m = Named(API_BuildingMaterialID, "Kern");
        EXPECT_EQ(ACAPI_Attribute_Create(&m, nullptr), NoError);
        int good = 0;
        for (double bad : {inf, -inf, nan}) {
            // Three bad values in three places make nine composites, with one value wrong at most.
            // Place 2 uses finite numbers throughout and must succeed, which shows that the rest
            // of the record is sound.
            for (int place : {0, 1, 2}) {   // the total, the skin, neither
                const bool inTotal = place == 0;
                const double skin = place == 1 ? bad : 0.1, total = inTotal ? bad : 0.1;
                SCOPED_TRACE(std::to_string(bad) + " " + std::to_string(place));
                // Accepted composites need names of their own, "Gut 1" to "Gut 3", since a name
                // already taken is refused. "Schlecht" can be repeated because it is never stored.
                const std::string name = place == 2 ? "Gut " + std::to_string(++good) : "Schlecht";
                API_Attribute c = Named(API_CompWallID, name.c_str());
                API_AttributeDefExt defs;
                std::memset(&defs, 0, sizeof defs);
                defs.cwall_compItems = reinterpret_cast<API_CWallComponent**>(
                    BMAllocateHandle(sizeof(API_CWallComponent), ALLOCATE_CLEAR, 0));
                defs.cwall_compLItems = reinterpret_cast<API_CWallLineComponent**>(
                    BMAllocateHandle(2 * sizeof(API_CWallLineComponent), ALLOCATE_CLEAR, 0));
                (*defs.cwall_compItems)[0] = API_CWallComponent{m.header.index, 1, 1, skin};
                // One skin has two boundary lines, one on either side, hence one line item more
                // than there are skins.
                for (int i = 0; i < 2; ++i) (*defs.cwall_compLItems)[i] = API_CWallLineComponent{1, 1, 0};
                c.compWall.nComps = 1;
                c.compWall.totalThick = total;
                EXPECT_EQ(ACAPI_Attribute_CreateExt(&c, &defs), place == 2 ? NoError : APIERR_BADPARS);
                // The handles belong to the test and are released in each round, whether the
                // composite was accepted or refused.
                ACAPI_DisposeAttrDefsHdlsExt(&defs);
            }
            API_Element wall;
            std::memset(&wall, 0, sizeof wall);
            wall.header.typeID = API_WallID;
            EXPECT_EQ(ACAPI_Element_GetDefaults(&wall, nullptr), NoError);
            wall.wall.endC = API_Coord{4, 0};
            wall.wall.height = bad;
            EXPECT_EQ(ACAPI_Element_Create(&wall, nullptr), APIERR_BADPARS);
            // The height is made finite again before the end point is spoiled, so each refusal has
            // a single cause.
            wall.wall.height = 2;
            wall.wall.endC = API_Coord{bad, 0};
            EXPECT_EQ(ACAPI_Element_Create(&wall, nullptr), APIERR_BADPARS);
            wall.wall.endC = API_Coord{4, 0};
            EXPECT_EQ(ACAPI_Element_Create(&wall, nullptr), NoError) << "the same record with finite values";
        }
        return NoError;
    });
    // One composite and one wall were accepted for each of the three bad values; a refused record
    // that had left something behind would raise these counts.
    EXPECT_EQ(M().attributes.composites.Count(), 3) << "only the finite ones";
    EXPECT_EQ(M().elements.Count(), 3u);
}

TEST_F(HostModelTest, ElementListsKeepCreationOrderPerType)
{
    std::vector<API_Guid> walls;
    InCommand([&] {
        for (int i = 0; i < 3; ++i) {
            API_Element e;
            std::memset(&e, 0, sizeof e);
            e.header.typeID = API_WallID;
            ACAPI_Element_GetDefaults(&e, nullptr);
            // The walls end at x = 1, 2 and 3, so a mix-up between them shows when one is read
            // back.
            e.wall.endC = API_Coord{double(i + 1), 0};
            EXPECT_EQ(ACAPI_Element_Create(&e, nullptr), NoError);
            walls.push_back(e.header.guid);
        }
        return NoError;
    });
    GS::Array<API_Guid> list;
    ASSERT_EQ(ACAPI_Element_GetElemList(API_WallID, &list), NoError);
    ASSERT_EQ(list.GetSize(), 3u);
    for (UInt32 i = 0; i < 3; ++i) EXPECT_EQ(list[i], walls[i]);
    // The list still holds three walls when it is passed in again; a size of 0 afterwards shows
    // that the call replaces its content instead of adding to it.
    ASSERT_EQ(ACAPI_Element_GetElemList(API_SlabID, &list), NoError);
    EXPECT_EQ(list.GetSize(), 0u);
    API_Element read;
    std::memset(&read, 0, sizeof read);
    // The identity is all that is given; the type and the geometry come back from the host.
    read.header.guid = walls[2];
    ASSERT_EQ(ACAPI_Element_Get(&read), NoError);
    EXPECT_EQ(read.header.typeID, API_WallID);
    EXPECT_EQ(read.wall.endC.x, 3.0);
    // The test never sets a thickness, so 0.3 is the value the defaults supplied.
    EXPECT_EQ(read.wall.thickness, 0.3);
}

TEST_F(HostModelTest, GermanProjectsNameTheirStandardFillsInGerman)
{
    Rebind({}, "GER");
    API_Attribute a = Named(API_FilltypeID, "Gußasphalt");
    ASSERT_EQ(ACAPI_Attribute_Get(&a), NoError);
    // The German names replace the English ones and do not stand beside them, so code that looks a
    // fill up by name has to know the project's language.
    API_Attribute english = Named(API_FilltypeID, "Masonry Block");
    EXPECT_EQ(ACAPI_Attribute_Get(&english), APIERR_BADNAME);
    API_AttributeDef defs;
    ASSERT_EQ(ACAPI_Attribute_GetDef(API_FilltypeID, a.header.index, &defs), NoError);
    EXPECT_NE(defs.fill_lineItems, nullptr);
    // The definition hands out memory that the caller must dispose of; disposing also resets the
    // pointer, as the next check shows.
    ACAPI_DisposeAttrDefsHdls(&defs);
    EXPECT_EQ(defs.fill_lineItems, nullptr);
}

TEST_F(HostModelTest, ASavedProjectReadsBackWhole)
{
    InCommand([&] {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.typeID = API_WallID;
        ACAPI_Element_GetDefaults(&e, nullptr);
        e.wall.endC = API_Coord{0.1, 0.2};
        return ACAPI_Element_Create(&e, nullptr);
    });
    // Quotes and a percent sign in the name would show up text that is written unescaped or taken
    // as a format.
    CreateMaterial("Stroh \"gepresst\" 100%");
    const Json::Value saved = M().ToJson();
    host::Model loaded;
    std::string error;
    ASSERT_TRUE(host::Model::FromJson(saved, &loaded, &error)) << error;
    // Comparing the JSON covers what is saved, and comparing the shown text covers what the loaded
    // model makes of it.
    EXPECT_EQ(loaded.ToJson(), saved);
    EXPECT_EQ(loaded.Show(), M().Show());

    // A damaged file is refused with a reason, not half read.
    struct Damage {
        const char* what;
        std::function<void(Json::Value&)> apply;
    };
    // Each entry changes one value. For example, the second fill must carry index 2, so 7 breaks
    // the order, and a cut fill of 999 refers to a fill that does not exist.
    const Damage damages[] = {
        {"format", [](Json::Value& v) { v["format"] = "other"; }},
        {"a fill without name", [](Json::Value& v) { v["attributes"]["fills"][0]["name"] = ""; }},
        {"an index out of order", [](Json::Value& v) { v["attributes"]["fills"][1]["index"] = 7; }},
        {"a cut fill that is missing", [](Json::Value& v) { v["attributes"]["buildingMaterials"][0]["cutFill"] = 999; }},
        {"an element of no type", [](Json::Value& v) { v["elements"]["list"][0]["type"] = 15; }},
        {"an identity that is none", [](Json::Value& v) { v["elements"]["list"][0]["guid"] = "x"; }},
        {"a list that is a number", [](Json::Value& v) { v["properties"]["groups"] = 3; }},
    };
    for (const Damage& d : damages) {
        // Each damage is applied to a fresh copy; otherwise the first one would stay in and
        // account for all later refusals.
        Json::Value damaged = saved;
        d.apply(damaged);
        host::Model m;
        // A reason left over from the round before would satisfy the check that a reason is given.
        error.clear();
        EXPECT_FALSE(host::Model::FromJson(damaged, &m, &error)) << d.what;
        EXPECT_FALSE(error.empty()) << d.what;
    }
}

}  // namespace
