#pragma once
// Texts and tunables of the portal window program, in one place. The log texts, the alert
// and the printed lines are the program's own and are used byte for byte.

#include <array>
#include <cstddef>
#include <string_view>

namespace vistapane::config {

// Main interface: the one window and the controllers that fill it.
inline constexpr std::string_view kWindowTitle = "Vistapane";
inline constexpr double kWindowWidth = 1200;
inline constexpr double kWindowHeight = 800;

// Window titles set by a view that loads while already in a window.
inline constexpr std::string_view kViewControllerTitle = "Barnick BIM Plugin";
inline constexpr std::string_view kVistapaneControllerTitle = "Ostrella";

// Activity log and its notification.
inline constexpr std::string_view kNotifyKeyOutput = "output";
inline constexpr std::string_view kWelcome = "Welcome.\n";
// The log keeps its first line and its newest text, at most this many bytes in all.
inline constexpr std::size_t kMaxLogBytes = 1024 * 1024;
inline constexpr std::string_view kViewLoaded = "0. VistapaneController View loaded.\n";
inline constexpr std::string_view kReactGreeting = "\nHi. How are you? Here is the \"dummy\" react function speaking!\n\n";

// Navigation callbacks.
inline constexpr std::string_view kProvisionalStarted = "1. The web content is loaded in the Vistapane.\n";
inline constexpr std::string_view kCommitted = "2. The Vistapane begins to receive web content.\n";
inline constexpr std::string_view kFinishedBefore = "3. The navigating to url ";
inline constexpr std::string_view kFinishedAfter = " finished.\n";
inline constexpr std::string_view kProcessTerminated = "The Web Content Process is finished.\n";
inline constexpr std::string_view kFailed = "An error didFail occured.\n";
inline constexpr std::string_view kProvisionalFailed = "An error didFailProvisionalNavigation occured.\n";
inline constexpr std::string_view kServerRedirect = "The Vistapane received a server redirect.\n";

// New-window links.
inline constexpr std::string_view kNewNavigation = "New Navigation.\n";
inline constexpr std::string_view kBlankWindow = "Trial to open a blank window.\n";
inline constexpr std::string_view kActionBefore = "navigationAction : ";
inline constexpr std::string_view kActionAfter = ".\n";
inline constexpr std::string_view kNewActionBefore = "\nThe new navigationAction is : ";
inline constexpr std::string_view kNewActionAfter = ".\n\n";
inline constexpr std::string_view kNewURLBefore = "The new URL is : ";
inline constexpr std::string_view kNewURLAfter = ".\n";
inline constexpr std::string_view kOpenedInBrowser = "URL Successfully Opened in Safari.\n";
inline constexpr std::string_view kNotOpenedInBrowser = "Invalid URL in Safari.\n";
inline constexpr std::string_view kScrollViewBefore = "ScrollView : ";
inline constexpr std::string_view kServerTrustBefore = "serverTrust : ";
// The line on standard error for a new-window link that comes without a click or key press of
// its own (after the first link of the same press has gone to the browser); the link follows.
inline constexpr std::string_view kNewWindowRefused =
    "one click or key press opens at most one new-window link; not opened: ";
// Text for a value that is absent (a request without URL, an item without the value).
inline constexpr std::string_view kNoValue = "none";

// Intercepted links, tested in this order against the lower-cased URL text.
struct LinkKind {
    std::string_view pattern;
    std::string_view downloadType;
    bool confirmFirst;            // ask the user, then download(url:); else download2(url:)
    std::string_view folderSuffix;  // appended to argument 2
};
inline constexpr std::array<LinkKind, 3> kLinkKinds = {{
    {"export/file/json", "buildup", true, "/buildups"},
    {"downloadfile", "download", false, ""},
    {"calcfile", "calculations", false, ""},
}};

// Confirmation of a buildup export.
inline constexpr std::string_view kConfirmQuestion = "";
inline constexpr std::string_view kConfirmText =
    "Systemvariante erfolgreich gespeichert! Laden Sie die Systemvariante mit einem Klick auf das "
    "Upload-Icon in der Buttonleiste des Drovan Kelt BIM-Plugins im CAD-System in ihr Projekt.";
// The line on standard error for an export link that comes while a confirmation is open; the
// link follows.
inline constexpr std::string_view kExportWhileConfirming = "a confirmation is open; export link not downloaded: ";
inline constexpr std::string_view kOK = "OK";
inline constexpr std::string_view kCancel = "Cancel";

// Downloads.
inline constexpr std::string_view kFileURLPrefix = "file://";
inline constexpr std::string_view kDownloadStarted = "download2";
inline constexpr std::string_view kDownloadFinished = "download1";
inline constexpr std::string_view kCompletedWithError = "Download completed with error: ";

// Command line.
inline constexpr std::size_t kPortalURLArgument = 1;
inline constexpr std::size_t kAddonFolderArgument = 2;
inline constexpr int kBadCommandLineStatus = 2;
// Lines on standard error (the program's name and ": " come first).
inline constexpr std::string_view kMissingPortalURL = "argument 1, the portal page URL, is missing";
inline constexpr std::string_view kBadPortalURL = "argument 1 is no absolute URL: ";
inline constexpr std::string_view kNothingStored = "nothing stored from ";
inline constexpr std::string_view kNoFolder = ": argument 2 is missing or no absolute URL path";
inline constexpr std::string_view kUnsafeName = ": its last path component is no usable file name";
inline constexpr std::string_view kBodyUnreadable = ": the downloaded body could not be read";
inline constexpr std::string_view kWriteFailed = ": the file could not be written: ";

}  // namespace vistapane::config
