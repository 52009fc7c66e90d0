// What the add-on's units share: the add-on-wide variables, the operations one unit
// calls in another, and the small file and text utilities.
#ifndef ENVIRONMENT_CONTROL_H
#define ENVIRONMENT_CONTROL_H

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "ACAPinc.h"

// ---- add-on-wide variables --------------------------------------------------
extern API_PropertyGroup globalPropGroup;   // the buildup property group found or created last
extern Int32 globalUserId;                  // the portal user id read last
extern std::atomic<Int32> timerStop;        // non-zero stops the timer thread

// ---- operations of the import and the portal link ---------------------------
GSErrCode importFiles();
void openVistapane(std::string page);

// ---- file and text utilities -------------------------------------------------
// Whether the path is a regular file (a symbolic link is followed) that can be opened for
// reading. A named pipe, a device or a folder counts as not there, so that the check never
// blocks and never reads from an endless source.
bool is_file_exist(const char* fileName);
// A descriptor opened for reading on the regular file at path (the same rule), -1 otherwise.
int open_regular_file(const char* path);
// Which file a path named when it was read: device and inode.
struct fileIdentity {
    UInt64 device = 0, inode = 0;
};
// The whole content of the regular file at path (a symbolic link is followed); false when
// it is anything else or cannot be opened. The file read is the one opened, whatever
// replaces the name meanwhile; identity tells which it was.
bool read_regular_file(const char* path, std::string& content, fileIdentity* identity = nullptr);
// Whether the path still names that file.
bool is_same_file(const char* path, const fileIdentity& identity);
void to_lower(std::string& text);
void to_upper(std::string& text);
std::string escape_quotes(const std::string& text);
std::string base64_decode(const std::string& in);
Int32 getdir(std::string dir, std::vector<std::string>& files);
std::vector<std::string> explode(const std::string& text, char delimiter);
void timer_start(std::function<void()> action, UInt32 interval);

#endif
