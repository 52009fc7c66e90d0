/*
 * Runs a session for one link and stores the body in the folder of the link's kind. The caller
 * sets the global downloadType first; both public entry points then go through start(), which
 * records the URL and kind before the task resumes. The session reports back to this object as its
 * delegate: the finish callback turns the recorded values into a destination and writes the body
 * there, and the completion callback prints only on an error.
 */
#include "Downloader.h"

#include "CommandLine.h"
#include "Config.h"
#include "FileName.h"
#include "platform/Console.h"
#include "platform/Data.h"

namespace cfg = vistapane::config;

std::string downloadType;

namespace {

// The parts are joined without separators, so the prefix and the reason must bring their own
// spacing.
void reportNothingStored(const platform::URL& link, std::string_view reason)
{
    platform::console::printErrorLine(std::string(cfg::kNothingStored) + link.absoluteString() + std::string(reason));
}

}  // namespace

Downloader::Downloader(std::shared_ptr<platform::Object> object) : yourOwnObject_(std::move(object)) {}

void Downloader::download(const platform::URL& url) { start(url); }

void Downloader::download2(const platform::URL& url) { start(url); }

void Downloader::start(const platform::URL& url)
{
    url_ = url;
    // A later link may change the global while this transfer runs; the copy keeps this body bound
    // for its own kind's folder.
    kind_ = downloadType;
    auto configuration = platform::URLSessionConfiguration::backgroundSessionConfiguration(url.absoluteString());
    auto session = platform::URLSession::create(configuration, sharedAs<Downloader>());
    auto task = session->downloadTaskWithURL(url);
    // Printed before the transfer can start, so that it always precedes this download's lines.
    platform::console::printLine(cfg::kDownloadStarted);
    task->resume();
}

void Downloader::URLSession(platform::URLSession&, platform::URLSessionDownloadTask&, long long, long long, long long) {}

void Downloader::urlSessionDidFinishDownloadingTo(platform::URLSession&, platform::URLSessionDownloadTask&,
                                                  const platform::URL& location)
{
    const auto folder = folderURLForKind(kind_);
    const auto name = url_ ? fileNameOf(*url_) : std::nullopt;
    if (!folder || !name) {
        platform::console::printLine(cfg::kDownloadFinished);
        // If folder and name are both missing, the folder is the reason given.
        if (url_) reportNothingStored(*url_, !folder ? cfg::kNoFolder : cfg::kUnsafeName);
        return;
    }
    const platform::URL destination = folder->appendingPathComponent(*name);
    std::error_code writeError;
    const auto body = platform::Data::contentsOfURL(location);
    // An unreadable body short-circuits here: nothing is written and writeError stays unset.
    const bool stored = body && body->writeToURL(destination, true, &writeError);
    platform::console::printLine(cfg::kDownloadFinished);
    platform::console::printLine(destination.absoluteString());
    // Both lines are printed in every case; a store that failed says so on standard error.
    if (!body)
        reportNothingStored(*url_, cfg::kBodyUnreadable);
    else if (!stored)
        reportNothingStored(*url_, std::string(cfg::kWriteFailed) + writeError.message());
}

void Downloader::urlSessionTaskDidCompleteWithError(platform::URLSession&, platform::URLSessionTask&,
                                                    const std::optional<platform::Error>& error)
{
    if (error) platform::console::printLine(std::string(cfg::kCompletedWithError) + error->localizedDescription);
}
