/*
 * An application delegate whose launch and termination callbacks do nothing; its one decision is
 * to let the program end when the last window closes.
 */
#pragma once

#include "platform/Application.h"
#include "platform/Object.h"

class AppDelegate : public platform::Object, public platform::ApplicationDelegate {
public:
    void applicationDidFinishLaunching(const platform::Notification&) override {}
    void applicationWillTerminate(const platform::Notification&) override {}
    // The application ends with its window.
    bool applicationShouldTerminateAfterLastWindowClosed(platform::Application&) override { return true; }
};
