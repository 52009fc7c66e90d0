#pragma once
// Tunables and fixed texts of the window and web layer, in one place.

#include <array>
#include <cstddef>
#include <string_view>

namespace platform::config {

// Default time-out of a URL request, in seconds.
inline constexpr double kDefaultRequestTimeout = 60.0;

// Download tasks: a connection attempt gives up after this many seconds, and a transfer that
// moves fewer than kStallBytesPerSecond bytes per second for kStallSeconds is ended.
inline constexpr long kConnectTimeoutSeconds = 60;
inline constexpr long kStallBytesPerSecond = 1;
inline constexpr long kStallSeconds = 60;
inline constexpr long kMaxRedirects = 20;
// The transfers of all sessions run on one thread, which carries this name (at most 15 bytes)
// so that it can be told apart; it waits for its sockets at most this long at a time.
inline constexpr const char* kTransferThreadName = "url transfers";
inline constexpr int kTransferPollMilliseconds = 1000;
// The error of a task that came while the transfer thread could not be started; the system's
// reason follows.
inline constexpr std::string_view kNoTransferThreadMessage = "The transfer thread could not be started: ";
// Size of the receive buffer of a download task (bytes).
inline constexpr long kReceiveBufferBytes = 512 * 1024;
// The body is written to the temporary file in blocks of this size.
inline constexpr std::size_t kTempWriteBlockBytes = 1024 * 1024;

// A file read whole from this size on is held as its mapped pages rather than copied.
inline constexpr std::size_t kMapFileBytes = 1024 * 1024;

// Name prefixes of the files the layer makes: a download task's temporary file (in the
// system's temporary folder) and the auxiliary file of an atomic write (in the folder of the
// destination; it never holds the destination's name, so a reader that lists the folder by
// name never takes a half-written file).
inline constexpr std::string_view kDownloadTempPrefix = "vistapane-download-";
inline constexpr std::string_view kAtomicWritePrefix = ".vistapane-write-";

// "Open in the default browser": the desktop's opener, found on PATH, gets the URL as its one
// argument. Only web URLs are handed over; anything else is refused.
inline constexpr std::string_view kDesktopOpener = "xdg-open";
inline constexpr std::array<std::string_view, 2> kBrowserSchemes = {"http", "https"};

// The program's name, with which every line on standard error begins.
inline constexpr std::string_view kProgramName = "Vistapane";

// The line on standard error when the web view refuses a download of its own; the URL follows.
inline constexpr std::string_view kDownloadRefused = "the web view stores no download of its own; refused: ";

// The message when the program finds no display to show its windows on.
inline constexpr std::string_view kNoDisplayMessage = "cannot open the display";
// The button of an alert to which none was added.
inline constexpr std::string_view kDefaultAlertButton = "OK";

// Text for a value that is absent, in descriptions.
inline constexpr std::string_view kNoneText = "none";

}  // namespace platform::config
