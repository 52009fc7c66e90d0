#include "APICommon.h"

#include <cstdarg>
#include <cstdio>

#include "GSUtils.hpp"

namespace {

constexpr size_t MessageBufferSize = 512;

// The formatted text with every "%" doubled, so that a reader of formats shows it as it is.
GS::UniString Literal(const char* text)
{
    GS::UniString str(text, CC_Default);
    str.ReplaceAll(GS::UniString("%"), GS::UniString("%%"));
    return str;
}

// The debug print reads its text as a format: the doubled "%" come out single.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
void PrintLine(const char* text)
{
    DBPrintf(Literal(text).ToCStr(CC_Default).Get());
    DBPrintf("\n");
}
#pragma GCC diagnostic pop

void ShowAlert(const char* text)
{
    ACAPI_WriteReport(Literal(text), true);
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

void WriteReport(const char* format, ...)
{
    char buffer[MessageBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    PrintLine(buffer);
}

void WriteReport_Alert(const char* format, ...)
{
    char buffer[MessageBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    ShowAlert(buffer);
}

#pragma GCC diagnostic pop

void WriteReport_Err(const char* info, GSErrCode err)
{
    char buffer[MessageBufferSize];
    std::snprintf(buffer, sizeof buffer, "%s: %d", info, int(err));
    ShowAlert(buffer);
}

void WriteReport_End(GSErrCode err)
{
    DBPrintf("\n");
    if (err == NoError)
        DBPrintf("OK\n");
    else
        DBPrintf("Error: %d\n", int(err));
}

void ErrorBeep(const char* info, GSErrCode err)
{
    DBPrintf("%s: %d", info, int(err));
    GSSysBeep();
}

namespace {

struct ErrorRun {
    UInt32 first;
    const char* const* names;
    size_t count;
};

const char* const general[] = {"APIERR_GENERAL", "APIERR_MEMFULL", "APIERR_CANCEL"};
const char* const bad[] = {"APIERR_BADID", "APIERR_BADINDEX", "APIERR_BADNAME", "APIERR_BADPARS", "APIERR_BADPOLY",
                           "APIERR_BADDATABASE", "APIERR_BADWINDOW", "APIERR_BADKEYCODE", "APIERR_BADPLATFORMSIGN",
                           "APIERR_BADPLANE", "APIERR_BADUSERID", "APIERR_BADVALUE", "APIERR_BADELEMENTTYPE",
                           "APIERR_IRREGULARPOLY"};
const char* const no[] = {"APIERR_NO3D", "APIERR_NOMORE", "APIERR_NOPLAN", "APIERR_NOLIB", "APIERR_NOLIBSECT",
                          "APIERR_NOSEL", "APIERR_NOTEDITABLE", "APIERR_NOTSUBTYPEOF", "APIERR_NOTEQUALMAIN",
                          "APIERR_NOTEQUALREVISION", "APIERR_NOTEAMWORKPROJECT"};
const char* const user[] = {"APIERR_NOUSERDATA", "APIERR_MOREUSER", "APIERR_LINKEXIST", "APIERR_LINKNOTEXIST",
                            "APIERR_WINDEXIST", "APIERR_WINDNOTEXIST", "APIERR_UNDOEMPTY", "APIERR_REFERENCEEXIST",
                            "APIERR_NAMEALREADYUSED"};
const char* const attr[] = {"APIERR_ATTREXIST", "APIERR_DELETED", "APIERR_LOCKEDLAY", "APIERR_HIDDENLAY",
                            "APIERR_INVALFLOOR", "APIERR_NOTMINE", "APIERR_NOACCESSRIGHT"};
const char* const modul[] = {"APIERR_MODULNOTINSTALLED", "APIERR_MODULCMDMINE", "APIERR_MODULCMDNOTSUPPORTED",
                             "APIERR_MODULCMDVERSNOTSUPPORTED", "APIERR_NOMODULEDATA"};
const char* const par[] = {"APIERR_PAROVERLAP", "APIERR_PARMISSING", "APIERR_PAROVERFLOW", "APIERR_PARIMPLICIT"};
const char* const run[] = {"APIERR_RUNOVERLAP", "APIERR_RUNMISSING", "APIERR_RUNOVERFLOW", "APIERR_RUNIMPLICIT",
                           "APIERR_RUNPROTECTED"};
const char* const eol[] = {"APIERR_EOLOVERLAP"};
const char* const tab[] = {"APIERR_TABOVERLAP"};
const char* const cmd[] = {"APIERR_NOTINIT", "APIERR_NESTING", "APIERR_NOTSUPPORTED", "APIERR_REFUSEDCMD",
                           "APIERR_REFUSEDPAR", "APIERR_READONLY", "APIERR_SERVICEFAILED", "APIERR_COMMANDFAILED"};
const char* const missing[] = {"APIERR_MISSINGCODE", "APIERR_MISSINGDEF"};

#define RUN(first, names) {first, names, sizeof(names) / sizeof(names[0])}
const ErrorRun errorRuns[] = {
    RUN(0x81060001, general), RUN(0x81060065, bad),   RUN(0x810600C9, no),   RUN(0x810600DC, user),
    RUN(0x8106012D, attr),    RUN(0x81060191, modul), RUN(0x810601F5, par),  RUN(0x810601FE, run),
    RUN(0x81060208, eol),     RUN(0x81060212, tab),   RUN(0x81060385, cmd),  RUN(0x810603E9, missing),
};
#undef RUN

}  // namespace

const char* ErrID_To_Name(GSErrCode err)
{
    const UInt32 code = UInt32(err);
    for (const ErrorRun& r : errorRuns)
        if (code >= r.first && code - r.first < r.count) return r.names[code - r.first];
    return "???";
}
