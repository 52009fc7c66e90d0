// The marker files: each line carries a portal user id, scrambled and in base64.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "APICommon.h"
#include "Environment_Control.h"
#include "PortalLink.h"
#include "PortalRequest.h"

namespace {

// Two's complement wrapping, as the portal computes the numbers.
Int32 Wrap(Int64 value)
{
    return Int32(UInt32(UInt64(value)));
}

// Truncating toward zero; the one quotient beyond the 32-bit range wraps as well.
Int32 Divide(Int32 number, Int32 divisor)
{
    return divisor == -1 ? Wrap(-Int64(number)) : number / divisor;
}

// A decimal integer as the marker lines carry it: leading white space, one optional sign,
// the digits up to the first other character; beyond the 32-bit range the nearest value.
class numberText {
public:
    // Takes the next decoded bytes; false once the number has ended.
    bool Feed(const std::string& text)
    {
        for (unsigned char c : text) {
            if (stage == Stage::Blanks && std::isspace(c)) continue;
            if (stage == Stage::Blanks && (c == '+' || c == '-')) {
                negative = c == '-';
                stage = Stage::Digits;
                continue;
            }
            if (stage == Stage::Blanks) stage = Stage::Digits;
            if (c < '0' || c > '9') {
                stage = Stage::Ended;
                return false;
            }
            magnitude = std::min(magnitude * 10 + (c - '0'), beyond);
        }
        return true;
    }
    Int32 Value() const
    {
        const Int64 value = negative ? -magnitude : magnitude;
        return Int32(std::max<Int64>(INT32_MIN, std::min<Int64>(INT32_MAX, value)));
    }

private:
    static constexpr Int64 beyond = Int64(INT32_MAX) + 2;   // any magnitude past the range
    enum class Stage { Blanks, Digits, Ended } stage = Stage::Blanks;
    bool negative = false;
    Int64 magnitude = 0;
};

// A regular file read a line at a time (without its line feed; the last line may lack one),
// so that a long marker never stands in memory whole.
class lineReader {
public:
    explicit lineReader(const char* path) : fd(open_regular_file(path)) {}
    ~lineReader()
    {
        if (fd >= 0) close(fd);
    }
    lineReader(const lineReader&) = delete;
    lineReader& operator=(const lineReader&) = delete;

    bool Open() const { return fd >= 0; }
    bool Seek(UInt64 offset)
    {
        start = 0;
        end = 0;
        at = offset;
        return lseek(fd, off_t(offset), SEEK_SET) == off_t(offset);
    }
    // Where the next line begins.
    UInt64 Offset() const { return at; }
    // False at the end of the file, and when it cannot be read further (Failed).
    bool Next(std::string& line)
    {
        line.clear();
        bool any = false;
        for (;;) {
            if (start == end && !Fill()) return any;
            any = true;
            const char* from = buffer + start;
            const void* feed = std::memchr(from, '\n', end - start);
            const size_t length = feed != nullptr ? size_t(static_cast<const char*>(feed) - from) : end - start;
            line.append(from, length);
            start += length;
            at += length;
            if (feed != nullptr) {
                ++start;
                ++at;
                return true;
            }
        }
    }
    bool Failed() const { return failed; }
    // Copies everything from the next line on to the descriptor; false when a read or a
    // write fails (errno tells why).
    bool CopyRest(int to)
    {
        for (;;) {
            if (start == end && !Fill()) return !failed;
            const ssize_t n = write(to, buffer + start, end - start);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            start += size_t(n);
            at += UInt64(n);
        }
    }

private:
    bool Fill()
    {
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            failed = n < 0;
            start = 0;
            end = n > 0 ? size_t(n) : 0;
            return n > 0;
        }
    }

    int fd;
    char buffer[65536];
    size_t start = 0, end = 0;
    UInt64 at = 0;
    bool failed = false;
};

// The names of one marker's handling.
struct markerNames {
    const char* marker;     // where the portal window stores it
    const char* reading;    // the marker in hand
    const char* progress;   // the offset of the first of its lines not yet handled
    const char* keep;       // the lines not handled, on their way back under the marker's name
};
const markerNames downloadNames{downloadMarkerPath, downloadMarkerReadingPath, downloadMarkerProgressPath,
                                downloadMarkerKeepPath};
const markerNames calcNames{calcMarkerPath, calcMarkerReadingPath, calcMarkerProgressPath, calcMarkerKeepPath};

bool SameFile(const char* a, const char* b)
{
    struct stat one, other;
    return stat(a, &one) == 0 && stat(b, &other) == 0 && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

UInt64 FileSize(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 ? UInt64(info.st_size) : 0;
}

UInt64 ReadProgress(const char* path)
{
    std::string text;
    if (!read_regular_file(path, text)) return 0;
    UInt64 offset = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        offset = offset * 10 + UInt64(c - '0');
    }
    return offset;
}

// Writes the whole text to a new file or over an old one; false (errno set) when a write
// or the close fails.
bool WriteAll(const char* path, const char* text, size_t length, int flags)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0) return false;
    bool ok = true;
    while (ok && length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) {
            text += n;
            length -= size_t(n);
        }
    }
    const int error = errno;
    if (close(fd) != 0 && ok) return false;
    errno = error;
    return ok;
}

// Progress is written in place in a fixed width, so that it never shrinks.
bool WriteProgress(const char* path, UInt64 offset)
{
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%020llu\n", static_cast<unsigned long long>(offset));
    return WriteAll(path, text, size_t(length), 0);
}

// A put-back that went through just before the host died: its lines are under the
// marker's name, so the marker in hand is done. Any other keep file is a put-back that did
// not get that far; the marker in hand still holds its lines.
void TakeUpAfterAHostThatDied(const markerNames& names)
{
    if (SameFile(names.keep, names.marker) || SameFile(names.reading, names.marker)) {
        std::remove(names.reading);
        std::remove(names.progress);
    }
    std::remove(names.keep);
}

// The marker in hand is done with: it and its progress go.
bool DropInHand(const markerNames& names)
{
    const bool removed = std::remove(names.reading) == 0;
    std::remove(names.progress);
    return removed;
}

// The lines of the marker in hand from the offset on wait for the next press: back under
// the marker's own name, when no newer marker was stored meanwhile (a link replaces
// nothing); otherwise, or when they cannot be written, in hand, where the next press takes
// them up before the newer marker. Where they wait, or nullptr when no line is left.
const char* KeepLines(const markerNames& names, UInt64 from)
{
    const UInt64 size = FileSize(names.reading);
    if (from > 0 && from >= size) {
        DropInHand(names);
        return nullptr;
    }
    const char* back = names.reading;
    if (from > 0) {
        lineReader in(names.reading);
        const int out = open(names.keep, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool written = out >= 0 && in.Open() && in.Seek(from) && in.CopyRest(out);
        const int error = errno;
        if (out >= 0 && close(out) != 0) written = false;
        if (!written) {
            std::remove(names.keep);
            WriteReport("marker lines not written to %s: %s", names.keep, std::strerror(error));
            back = nullptr;
        } else {
            back = names.keep;
        }
    }
    if (back != nullptr && link(back, names.marker) == 0) {
        DropInHand(names);
        std::remove(names.keep);
        return names.marker;
    }
    std::remove(names.keep);
    if (size == 0) {
        DropInHand(names);   // an empty marker: the newer one takes its place
        return nullptr;
    }
    if (!WriteProgress(names.progress, from))
        WriteReport("marker progress not written to %s: %s", names.progress, std::strerror(errno));
    return names.reading;
}

// Takes the marker under its reading name when it can; the name it is read under.
const char* Take(const markerNames& names)
{
    return std::rename(names.marker, names.reading) == 0 ? names.reading : names.marker;
}

// What the handling of one marker's lines came to.
enum class linesHandled { All, Kept };

// Where the lines not yet handled begin: the progress of a marker in hand, the start of one
// read in place.
UInt64 FirstUnhandled(const markerNames& names, bool inHand)
{
    return inHand ? ReadProgress(names.progress) : 0;
}

// Handles the lines of the marker read under path, each with handle, from the offset on.
// When the press stops, the line whose requests were not answered and every line after it
// are kept; a line of which a request was answered counts as handled, so that nothing is
// sent twice. After each line the progress is noted, so that a host that dies takes up no
// handled line again but the one under way.
linesHandled HandleLines(const markerNames& names, lineReader& in, bool inHand, UInt64 from,
                         const std::function<void(const std::string&)>& handle)
{
    in.Seek(from);
    bool noted = true;
    std::string line;
    for (UInt64 start = in.Offset(); in.Next(line); start = in.Offset()) {
        const unsigned long answered = portalPress::Answered();
        handle(line);
        if (portalPress::Stopped()) {
            const char* kept = inHand ? KeepLines(names, portalPress::Answered() > answered ? in.Offset() : start)
                                      : names.marker;
            if (kept != nullptr) WriteReport("marker lines not sent kept in %s", kept);
            return linesHandled::Kept;
        }
        if (inHand && noted && !WriteProgress(names.progress, in.Offset())) {
            WriteReport("marker progress not written to %s: %s", names.progress, std::strerror(errno));
            noted = false;
        }
    }
    if (in.Failed()) {
        WriteReport("marker not read to its end: %s", std::strerror(errno));
        if (inHand) KeepLines(names, in.Offset());
        return linesHandled::Kept;
    }
    return linesHandled::All;
}

// One download marker, in hand or read in place: its lines, then it goes. False when the
// press stopped.
bool HandleDownloadMarker(const char* path, int flag)
{
    const bool inHand = path == downloadNames.reading;
    lineReader in(path);
    if (in.Open()) {
        WriteReport("download file is opened!");
        const UInt64 from = FirstUnhandled(downloadNames, inHand);
        const linesHandled handled = HandleLines(downloadNames, in, inHand, from, [flag](const std::string& line) {
            const Int32 userId = downloadUserId(line);
            WriteReport("before decode: %s", line.c_str());
            WriteReport("getting UID: %i", userId);
            globalUserId = userId;
            if (flag == 0) {
                WriteReport("we will make the downloads also");
                setProject(userId);
            }
        });
        if (handled == linesHandled::Kept) return false;
    }
    const bool removed = inHand ? DropInHand(downloadNames) : std::remove(path) == 0;
    if (removed) WriteReport("download file was removed! 2");
    return true;
}

const char* inHand = nullptr;   // the calculation marker that checkForCalculations handles
bool inHandGone = false;        // whether a quantity report has counted it gone

// One calculation marker, in hand or read in place. The quantity report of its first line
// deletes it; without a report it stays. False when the press stopped.
bool HandleCalcMarker(const char* path, int flag)
{
    const bool held = path == calcNames.reading;
    lineReader in(path);
    if (!in.Open()) return true;
    WriteReport("calc file is opened!");
    const UInt64 from = FirstUnhandled(calcNames, held);
    inHand = path;
    inHandGone = false;
    bool reported = false;
    const linesHandled handled = HandleLines(calcNames, in, held, from, [flag, &reported](const std::string& line) {
        const Int32 userId = calculationUserId(line);
        WriteReport("getting UID: %i", userId);
        globalUserId = userId;
        if (flag == 0) {
            WriteReport("we will make the calculations also");
            makeTheCalculations(userId);
            reported = true;
        }
    });
    inHand = nullptr;
    if (handled == linesHandled::Kept || !held) return handled == linesHandled::All;
    if (reported) {
        DropInHand(calcNames);
    } else {
        KeepLines(calcNames, from);   // no line, or only checked: the marker stays
    }
    return true;
}

// The add-on folder's lock, held while a host handles a marker: a second host that runs at
// the same time then takes neither the first one's marker in hand for one that a dead host
// left, nor sends its lines again. The system lets go of the lock of a host that dies.
class markerLock {
public:
    markerLock() : fd(open(TEGULON_ADDON_FOLDER, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~markerLock()
    {
        if (fd >= 0) close(fd);
    }
    markerLock(const markerLock&) = delete;
    markerLock& operator=(const markerLock&) = delete;
    // False while another host holds it; a folder that cannot be opened holds no marker to
    // guard.
    bool Take() const { return fd < 0 || flock(fd, LOCK_EX | LOCK_NB) == 0; }

private:
    int fd;
};

// Takes up a marker in hand that a host which died left behind, then the marker the portal
// window stored; false when there is neither. While another host handles the markers they
// are left to it.
bool HandleMarkers(const markerNames& names, bool (*handle)(const char*, int), int flag)
{
    const markerLock lock;
    if (!lock.Take()) {
        WriteReport("another host handles the markers: %s left to it", names.marker);
        return true;
    }
    TakeUpAfterAHostThatDied(names);
    const bool pending = is_file_exist(names.reading);
    if (!pending && !is_file_exist(names.marker)) return false;
    const portalPress press;
    // A press whose portal was not reached sends nothing more: the markers wait as they are.
    if (portalPress::Stopped()) return true;
    // While lines wait in hand (the press stopped, or they could not go back), the newer
    // marker waits too: it is never taken over them.
    if (pending && (!handle(names.reading, flag) || is_file_exist(names.reading))) return true;
    if (!pending || is_file_exist(names.marker)) handle(Take(names), flag);
    return true;
}

}  // namespace

Int32 markerNumber(const std::string& line)
{
    // Decoded a slice of whole base64 groups at a time: the number's text ends long before a
    // long line does, and its digits need not be held.
    constexpr size_t slice = 4096;
    numberText number;
    for (size_t at = 0; at < line.size(); at += slice) {
        const std::string decoded = base64_decode(line.substr(at, slice));
        if (!number.Feed(decoded) || decoded.size() < slice / 4 * 3) break;
    }
    return number.Value();
}

Int32 downloadUserId(const std::string& line)
{
    return Divide(Wrap(Int64(markerNumber(line)) - Int64(TEGULON_DOWNLOAD_OFFSET)), Int32(TEGULON_DOWNLOAD_DIVISOR));
}

Int32 calculationUserId(const std::string& line)
{
    return Divide(markerNumber(line), Int32(TEGULON_CALC_DIVISOR));
}

bool removeCalcMarker()
{
    if (inHand == nullptr || inHand == calcNames.marker) return std::remove(calcNames.marker) == 0;
    const bool first = !inHandGone;
    inHandGone = true;
    return first;
}

void checkForDownload(int flag)
{
    if (!HandleMarkers(downloadNames, &HandleDownloadMarker, flag)) WriteReport("it DOESNT exist");
}

void checkForCalculations(int flag)
{
    if (!HandleMarkers(calcNames, &HandleCalcMarker, flag)) WriteReport("it DOESNT exist");
}
