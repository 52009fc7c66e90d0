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
bool is_file_exist(const char* fileName);
void to_lower(std::string& text);
void to_upper(std::string& text);
std::string escape_quotes(const std::string& text);
std::string base64_decode(const std::string& in);
Int32 getdir(std::string dir, std::vector<std::string>& files);
std::vector<std::string> explode(const std::string& text, char delimiter);
void timer_start(std::function<void()> action, UInt32 interval);

#endif
