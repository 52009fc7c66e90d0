#pragma once
// The activity log: an in-memory record of what the portal window did, only ever appended
// to on the main thread, and the notification that announces each change. Nothing reads it, so
// it keeps only its first line and its newest text, at most config::kMaxLogBytes in all:
// navigating costs no memory that stays.

#include <string>
#include <string_view>

#include "platform/Object.h"

extern const std::string notifyKeyOutput;
extern std::string outputText;

// Appends a text to the log, then drops its oldest text after the first line as far as needed.
void appendToActivityLog(std::string_view text);

// Posts the log notification with the given sender, on the posting thread.
void postLogNotification(const platform::Object* sender);
