// A bound add-on whose portal is the recording server, with the add-on folder there and
// free of marker files before and after each test.
#ifndef PORTAL_FOLDER_FIXTURE_HPP
#define PORTAL_FOLDER_FIXTURE_HPP

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "AddonTest.hpp"
#include "Environment_Control.h"
#include "PortalLink.h"
#include "PortalTestSupport.hpp"

// The marker line that carries a user id, as the portal writes it.
inline std::string DownloadLine(Int32 userId)
{
    return Base64(std::to_string(Int64(userId) * TEGULON_DOWNLOAD_DIVISOR + TEGULON_DOWNLOAD_OFFSET));
}
inline std::string CalcLine(Int32 userId)
{
    return Base64(std::to_string(Int64(userId) * TEGULON_CALC_DIVISOR));
}

// A marker as the portal window stores one: written aside, then put in place whole.
inline void StoreMarker(const char* path, const std::string& content)
{
    const std::string aside = std::string(path) + ".part";
    std::ofstream(aside, std::ios::binary) << content;
    std::rename(aside.c_str(), path);
}

class PortalFolderTest : public AddonTest {
protected:
    void SetUp() override
    {
        AddonTest::SetUp();
        std::filesystem::create_directories(TEGULON_ADDON_FOLDER);
        RemoveMarkers();
        portal.reset(new ScopedEnv("TEGULON_PORTAL_URL", server.Address()));
        globalUserId = 0;
    }
    void TearDown() override
    {
        portal.reset();
        RemoveMarkers();
        AddonTest::TearDown();
    }
    static void RemoveMarkers()
    {
        for (const char* path : {downloadMarkerPath, calcMarkerPath, downloadMarkerReadingPath, calcMarkerReadingPath,
                                 downloadMarkerProgressPath, calcMarkerProgressPath, downloadMarkerKeepPath,
                                 calcMarkerKeepPath})
            std::remove(path);
    }
    static void WriteMarker(const char* path, const std::string& content)
    {
        std::ofstream(path, std::ios::binary) << content;
    }
    static bool Exists(const char* path) { return std::filesystem::exists(path); }
    static std::string Content(const char* path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool InDebug(const std::string& text) const { return Debug().find(text) != std::string::npos; }
    size_t CountInDebug(const std::string& text) const
    {
        size_t n = 0;
        const std::string d = Debug();
        for (size_t at = d.find(text); at != std::string::npos; at = d.find(text, at + 1)) ++n;
        return n;
    }

    RecordingPortalServer server;
    std::unique_ptr<ScopedEnv> portal;
};

#endif
