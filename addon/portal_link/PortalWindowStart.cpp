// The portal window start of the palette's website, search, downloads and settings buttons.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "APICommon.h"
#include "Environment_Control.h"
#include "PortalLink.h"
#include "PortalRequest.h"
#include "ProcessServices.hpp"

namespace {

constexpr const char* vistapaneExecutable = TEGULON_ADDON_FOLDER "/Vistapane/Contents/MacOS/Vistapane";
constexpr const char* runningText = "Drovan";
constexpr size_t pathBufferSize = 4096;
constexpr std::chrono::seconds markerWait(7);

struct PortalPage {
    const char* key;
    const char* path;
};
const PortalPage portalPages[] = {
    {"search", "/search"}, {"downloads", "/downloads"}, {"settings", "/settings"}, {"calculations", "/calculations"}};

// The system's error-report form: the text, ": ", the error's description, a line end.
void ReportSystemError(const char* text, int error)
{
    std::fprintf(stderr, "%s: %s\n", text, std::strerror(error));
}

// The separate process for a page key: the web site for "sg", the portal window for a
// portal page while none runs, else nothing to start (which counts as started).
ProcessServices::StartResult StartSeparateProcess(const std::string& page, bool running)
{
    if (page == "sg") return ProcessServices::OpenURL(websiteAddress());
    const char* path = portalPagePath(page);
    if (path == nullptr || running) return {ProcessServices::StartOutcome::Started, 0, 0};
    return ProcessServices::StartProgram(vistapaneExecutable,
                                         {"Vistapane", portalAddress() + path, TEGULON_ADDON_FOLDER_URL});
}

}  // namespace

const char* portalPagePath(const std::string& page)
{
    for (const PortalPage& p : portalPages)
        if (page == p.key) return p.path;
    return nullptr;
}

bool drovanProcessRunning()
{
    bool running = false;
    char path[pathBufferSize];
    for (pid_t id : ProcessServices::ListProcessIds()) {
        if (id == 0) continue;
        std::memset(path, 0, sizeof path);
        ProcessServices::ExecutablePath(id, path, sizeof path);
        if (path[0] == '\0') continue;
        if (std::strstr(path, runningText) != nullptr) running = true;
    }
    return running;
}

void openVistapane(std::string page)
{
    WriteReport("Open web view");
    const bool running = drovanProcessRunning();
    std::printf("\n Parent: my pid is %d\n\n", int(getpid()));
    std::printf("Parent: my parent's pid is %d\n\n", int(getppid()));
    std::fflush(stdout);

    const ProcessServices::StartResult start = StartSeparateProcess(page, running);
    if (start.outcome == ProcessServices::StartOutcome::NotCreated) {
        ReportSystemError("fork failure", start.error);
        return;
    }
    // The program is started directly, so the add-on speaks for the new process.
    WriteReport("\nChild: I am a new-born process!\n\n");
    // A web site that cannot be opened goes unnoticed, as the system command's failure would.
    if (start.outcome == ProcessServices::StartOutcome::NotStarted && page != "sg")
        ReportSystemError("execl() failure!\n\n", start.error);

    std::printf("\n \n");
    std::fflush(stdout);
    std::this_thread::sleep_for(markerWait);
    {
        const portalPress press;   // both markers' reports share their connections and their stop
        checkForDownload(0);
        checkForCalculations(0);
    }
}
