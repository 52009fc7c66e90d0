// The marker files: each line carries a portal user id, scrambled and in base64.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "APICommon.h"
#include "Environment_Control.h"
#include "PortalLink.h"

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

std::vector<std::string> ReadLines(std::ifstream& in)
{
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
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

void checkForDownload(int flag)
{
    if (!is_file_exist(downloadMarkerPath)) {
        WriteReport("it DOESNT exist");
        return;
    }
    const char* path =
        std::rename(downloadMarkerPath, downloadMarkerReadingPath) == 0 ? downloadMarkerReadingPath : downloadMarkerPath;
    std::ifstream marker(path, std::ios::binary);
    if (marker.is_open()) {
        WriteReport("download file is opened!");
        for (std::string line; std::getline(marker, line);) {
            const Int32 userId = downloadUserId(line);
            WriteReport("before decode: %s", line.c_str());
            WriteReport("getting UID: %i", userId);
            globalUserId = userId;
            if (flag == 0) {
                WriteReport("we will make the downloads also");
                setProject(userId);
            }
        }
        marker.close();
    }
    if (std::remove(path) == 0) WriteReport("download file was removed! 2");
}

void checkForCalculations(int flag)
{
    if (!is_file_exist(calcMarkerPath)) {
        WriteReport("it DOESNT exist");
        return;
    }
    std::ifstream marker(calcMarkerPath, std::ios::binary);
    if (!marker.is_open()) return;
    WriteReport("calc file is opened!");
    // Read whole first: the first quantity report deletes the file.
    const std::vector<std::string> lines = ReadLines(marker);
    marker.close();
    for (const std::string& line : lines) {
        const Int32 userId = calculationUserId(line);
        WriteReport("getting UID: %i", userId);
        globalUserId = userId;
        if (flag == 0) {
            WriteReport("we will make the calculations also");
            makeTheCalculations(userId);
        }
    }
}
