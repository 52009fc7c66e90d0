#pragma once
// What each toolkit (the GTK one, the scripted one) provides to the shared code.

#include <functional>

#include "platform/Alert.h"

namespace platform {
class URL;
}

namespace platform::backend {

void postToMainThread(std::function<void()> block);
ModalResponse runAlert(const Alert& alert);
bool openInBrowser(const URL& url);
void activateApplication(bool ignoringOtherApps);
// Ends the process once the application has terminated.
void exitProcess(int status);

}  // namespace platform::backend
