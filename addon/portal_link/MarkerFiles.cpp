// The marker files: each line carries a portal user id, scrambled and in base64.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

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

std::vector<std::string> LinesOf(const std::string& content)
{
    std::vector<std::string> lines;
    std::istringstream in(content);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

const char* inHand = nullptr;   // the calculation marker that checkForCalculations handles

// Puts a marker that was taken under its reading name back under its own name, ahead of
// what a marker stored meanwhile holds: nothing is overwritten and no line is lost. A
// marker read in place (it could not be renamed) is already there.
void PutBack(const char* reading, const char* marker)
{
    if (std::strcmp(reading, marker) == 0) return;
    const std::string stored = std::string(reading) + ".stored";
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (renameat2(AT_FDCWD, reading, AT_FDCWD, marker, RENAME_NOREPLACE) == 0) return;
        if (errno != EEXIST) {
            // A file system without that rename: a link never replaces either.
            if (link(reading, marker) == 0) {
                std::remove(reading);
                return;
            }
            if (errno != EEXIST) break;
        }
        // A marker was stored meanwhile: its lines follow the ones put back.
        if (!is_file_exist(marker)) continue;  // gone again: the next rename goes through
        if (std::rename(marker, stored.c_str()) != 0) continue;
        std::string later;
        read_regular_file(stored.c_str(), later);
        std::ofstream(reading, std::ios::binary | std::ios::app) << later;
        std::remove(stored.c_str());
    }
    WriteReport("marker kept as %s", reading);
}

// The lines not handled go back into the marker for the next button press.
void KeepLines(const char* reading, const char* marker, const std::vector<std::string>& lines, size_t from)
{
    {
        std::ofstream out(reading, std::ios::binary | std::ios::trunc);
        for (size_t i = from; i < lines.size(); ++i) out << lines[i] << '\n';
    }
    PutBack(reading, marker);
}

// Takes the marker under its reading name when it can; the name it is read under.
const char* Take(const char* marker, const char* reading)
{
    return std::rename(marker, reading) == 0 ? reading : marker;
}

}  // namespace

Int32 markerNumber(const std::string& line)
{
    const std::string text = base64_decode(line);
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr Int64 beyond = Int64(INT32_MAX) + 2;   // any magnitude past the range
    Int64 magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), beyond);
    const Int64 value = negative ? -magnitude : magnitude;
    return Int32(std::max<Int64>(INT32_MIN, std::min<Int64>(INT32_MAX, value)));
}

Int32 downloadUserId(const std::string& line)
{
    return Divide(Wrap(Int64(markerNumber(line)) - Int64(TEGULON_DOWNLOAD_OFFSET)), Int32(TEGULON_DOWNLOAD_DIVISOR));
}

Int32 calculationUserId(const std::string& line)
{
    return Divide(markerNumber(line), Int32(TEGULON_CALC_DIVISOR));
}

const char* calcMarkerInHand()
{
    return inHand != nullptr ? inHand : calcMarkerPath;
}

void checkForDownload(int flag)
{
    if (!is_file_exist(downloadMarkerPath)) {
        WriteReport("it DOESNT exist");
        return;
    }
    const portalReportWindow reports;
    const char* path = Take(downloadMarkerPath, downloadMarkerReadingPath);
    std::string content;
    if (read_regular_file(path, content)) {
        WriteReport("download file is opened!");
        const std::vector<std::string> lines = LinesOf(content);
        for (size_t i = 0; i < lines.size(); ++i) {
            // The press's time is spent: the lines not reached wait for the next press.
            if (flag == 0 && portalReportWindow::Spent()) {
                KeepLines(path, downloadMarkerPath, lines, i);
                return;
            }
            const Int32 userId = downloadUserId(lines[i]);
            WriteReport("before decode: %s", lines[i].c_str());
            WriteReport("getting UID: %i", userId);
            globalUserId = userId;
            if (flag == 0) {
                WriteReport("we will make the downloads also");
                setProject(userId);
            }
        }
    }
    if (std::remove(path) == 0) WriteReport("download file was removed! 2");
}

void checkForCalculations(int flag)
{
    if (!is_file_exist(calcMarkerPath)) {
        WriteReport("it DOESNT exist");
        return;
    }
    const portalReportWindow reports;
    const char* path = Take(calcMarkerPath, calcMarkerReadingPath);
    std::string content;
    if (!read_regular_file(path, content)) {
        PutBack(path, calcMarkerPath);
        return;
    }
    WriteReport("calc file is opened!");
    // Read whole first: the first quantity report deletes the file.
    const std::vector<std::string> lines = LinesOf(content);
    inHand = path;
    bool reported = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (flag == 0 && portalReportWindow::Spent()) {
            KeepLines(path, calcMarkerPath, lines, i);
            inHand = nullptr;
            return;
        }
        const Int32 userId = calculationUserId(lines[i]);
        WriteReport("getting UID: %i", userId);
        globalUserId = userId;
        if (flag == 0) {
            WriteReport("we will make the calculations also");
            makeTheCalculations(userId);
            reported = true;
        }
    }
    inHand = nullptr;
    // Without a report the marker stays (no line, or only checked).
    if (!reported) PutBack(path, calcMarkerPath);
}
