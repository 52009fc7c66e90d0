#pragma once
// The activity log: an in-memory record of what the portal window did, only ever appended
// to on the main thread, and the notification that announces each change.

#include <string>

#include "platform/Object.h"

extern const std::string notifyKeyOutput;
extern std::string outputText;

// Posts the log notification with the given sender, on the posting thread.
void postLogNotification(const platform::Object* sender);
