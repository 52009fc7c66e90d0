// Reporting routines and host error names.
#ifndef APICOMMON_H
#define APICOMMON_H

#include "ACAPinc.h"

// One diagnostic line on the host's debug output (cut at 511 bytes).
void WriteReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A message for the user, through the host's report window with an alert.
void WriteReport_Alert(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "name: code" for the user, as WriteReport_Alert shows it.
void WriteReport_Err(const char* info, GSErrCode err);
void WriteReport_End(GSErrCode err);
// "name: code" on the debug output, no line end, and the system beep.
void ErrorBeep(const char* info, GSErrCode err);
// The host's name of an error code, "???" for any other value.
const char* ErrID_To_Name(GSErrCode err);

#endif
