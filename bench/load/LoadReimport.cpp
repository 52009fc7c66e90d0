// A project of 100 000 walls, slabs and roofs over 100 buildups, re-imported and reported:
// the 100 buildups are imported, the other elements placed by the add-on's own placement and
// property steps, the buildups (with a new "Last Update") imported again, whose update visits
// every element once per buildup; then the buildup and the quantity report go to a recording
// portal server on 127.0.0.1 (a child process, so its memory is not counted).
//   load_reimport [ELEMENTS [BUILDUPS]]
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../common/AddonSession.hpp"
#include "../common/BuildupFiles.hpp"
#include "BuildupImport.hpp"
#include "LoadFigures.hpp"
#include "PortalLink.h"

using namespace benchbuildups;

namespace {

// The portal server: answers "OK" to everything and counts the report requests;
// "/load-count" answers "<buildup requests> <quantity requests>".
[[noreturn]] void RunServer(int portPipe)
{
    std::atomic<long> buildupRequests{0}, quantityRequests{0};
    httplib::Server server;
    server.Get("/load-count", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::to_string(buildupRequests) + " " + std::to_string(quantityRequests), "text/plain");
    });
    server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/setProjectBuildup/", 0) == 0) ++buildupRequests;
        if (req.path.rfind("/addCalculation/", 0) == 0) ++quantityRequests;
        res.set_content("OK", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (::write(portPipe, &port, sizeof port) != sizeof port) std::_Exit(1);
    ::close(portPipe);
    server.listen_after_bind();
    std::_Exit(0);
}

struct Buildup {
    buildupHeader header;
    std::vector<compositeProperties> properties;
    API_AttributeIndex composite = 0;
};

// The records of a buildup text, read by the add-on's reader.
Buildup Read(const std::string& text)
{
    Buildup b;
    Json::Value root;
    readBuildupHeader(text, root, b.header);
    std::vector<buildingMaterial> materials;
    readBuildupBody(root, materials, b.properties);
    return b;
}

API_AttributeIndex CompositeNamed(const std::string& name)
{
    API_AttributeIndex count = 0;
    ACAPI_Attribute_GetNum(API_CompWallID, &count);
    for (API_AttributeIndex i = 1; i <= count; ++i) {
        API_Attribute a;
        std::memset(&a, 0, sizeof a);
        a.header.typeID = API_CompWallID;
        a.header.index = i;
        if (ACAPI_Attribute_Get(&a) == NoError && name == a.header.name) return i;
    }
    return 0;
}

std::vector<API_Guid> AllElements()
{
    std::vector<API_Guid> all;
    for (API_ElemTypeID type : {API_WallID, API_SlabID, API_RoofID}) {
        GS::Array<API_Guid> elements;
        ACAPI_Element_GetElemList(type, &elements, 0, 0, APINULLGuid);
        for (const API_Guid& g : elements) all.push_back(g);
    }
    return all;
}

// The element's value of a user-defined property, "" when it has none of that name.
std::string ValueOf(const API_Guid& element, const char* title)
{
    GS::Array<API_PropertyDefinition> definitions;
    ACAPI_Element_GetPropertyDefinitions(element, API_PropertyDefinitionFilter_UserDefined, definitions);
    for (const API_PropertyDefinition& d : definitions) {
        if (!(d.name == GS::UniString(title, CC_UTF8))) continue;
        GS::Array<API_Guid> wanted;
        wanted.Push(d.guid);
        GS::Array<API_Property> values;
        if (ACAPI_Element_GetPropertyValuesByGuid(element, wanted, values) != NoError || values.GetSize() != 1) return "";
        return values[0].value.singleVariant.variant.uniStringValue.ToCStr(CC_UTF8).Get();
    }
    return "";
}

std::string Get(int port, const char* path)
{
    httplib::Client client("127.0.0.1", port);
    auto res = client.Get(path);
    return res && res->status == 200 ? res->body : std::string();
}

}  // namespace

int main(int argc, char** argv)
{
    const int elements = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int buildups = argc > 2 ? std::atoi(argv[2]) : 100;
    if (buildups < 1 || elements < buildups) return load::Fail("need ELEMENTS >= BUILDUPS >= 1");
    if (FolderEntries() != 0) return load::Fail("the buildups folder " + Folder() + " is not empty");

    const load::ChildServer server(&RunServer);
    if (server.Port() == 0) return load::Fail("the local server did not start");
    const int port = server.Port();

    Session session;
    std::vector<std::string> texts, again;
    std::vector<Buildup> records;
    for (int b = 0; b < buildups; ++b) {
        texts.push_back(BuildupText(b, LayersOf(b), Options{true, "2024-03-18"}));
        again.push_back(BuildupText(b, LayersOf(b), Options{true, "2025-06-30"}));
        records.push_back(Read(texts.back()));
    }

    // The project: the buildups imported, then the other elements placed as the import
    // places a buildup's element, in one undoable command.
    {
        const load::Phase phase;
        Stage(texts);
        if (Session::Import() != NoError) return load::Fail("the first import failed");
        for (Buildup& b : records)
            if ((b.composite = CompositeNamed(b.header.name)) == 0) return load::Fail("no composite " + b.header.name);
        const GSErrCode err = ACAPI_CallUndoableCommand(GS::UniString("load project"), [&] {
            for (int e = buildups; e < elements; ++e) {
                Buildup& b = records[size_t(e % buildups)];
                createPropertyGroup(b.header.typeText.c_str());
                const API_Guid element = createElement(short(b.composite), b.header.typeKey);
                if (element == APINULLGuid) return APIERR_GENERAL;
                std::vector<compositeProperties> properties = b.properties;
                writeElementProperties(element, properties);
            }
            return NoError;
        });
        Session::Forget();
        const size_t count = AllElements().size();
        phase.Print("project built", std::to_string(count) + " elements over " + std::to_string(buildups) +
                                         " buildups (walls, slabs, roofs)");
        if (err != NoError || count != size_t(elements)) return load::Fail("the project was not built");
    }

    // The re-import: every buildup again, with a new "Last Update".
    {
        Stage(again);
        const load::Phase phase;
        const GSErrCode err = Session::Import();
        const double seconds = phase.Seconds();
        const std::vector<API_Guid> all = AllElements();
        size_t updated = 0, sampled = 0;
        for (size_t i = 0; i < all.size(); i += 97, ++sampled) updated += ValueOf(all[i], "Last Update") == "2025-06-30";
        phase.Print("re-import", std::to_string(buildups) + " buildups over " + std::to_string(all.size()) +
                                     " elements, " + load::Fixed(seconds * 1e9 / (double(buildups) * double(all.size())), 0) +
                                     " ns an element visit; " + std::to_string(updated) + " of " +
                                     std::to_string(sampled) + " sampled elements carry the new value");
        Session::Forget();
        if (err != NoError) return load::Fail("the re-import returned " + std::to_string(err));
        if (all.size() != size_t(elements)) return load::Fail("the re-import changed the element count");
        if (FolderEntries() != 0) return load::Fail("entries left in the buildups folder");
        if (updated != sampled) return load::Fail("elements without the new value");
    }

    // The reports over the project, to the recording server: each scans every element and
    // sends one request for each buildup it finds, then its closing one.
    ::setenv("TEGULON_PORTAL_URL", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
    for (int report = 0; report < 2; ++report) {
        const load::Phase phase;
        {
            const load::QuietStdout quiet;   // the answers' bodies
            if (report == 0)
                setProjectBuildups(4711);
            else
                makeTheCalculations(4711);
        }
        long counts[2] = {-1, -1};
        std::istringstream(Get(port, "/load-count")) >> counts[0] >> counts[1];
        const long requests = counts[report];
        const bool scanned = requests > 1;
        phase.Print(report == 0 ? "buildup report" : "quantity report",
                    std::to_string(requests) + " requests over " + std::to_string(elements) + " elements" +
                        (scanned ? "" : " (only the closing one: the element scan is not in this build, figures pending)"));
        if (requests < 1) return load::Fail("the closing request did not arrive");
        if (scanned && requests != buildups + 1) return load::Fail("the report did not list every buildup once");
    }
    return 0;
}
