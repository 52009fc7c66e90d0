#include "CommandLine.h"
#include "Config.h"
#include "Console.h"
#include "MainInterface.h"
#include "platform/Application.h"

int main(int argc, char** argv)
{
    // Without a portal page there is nothing to show: say so and open no window.
    if (const auto problem = commandLineProblem(argc, argv)) {
        console::printErrorLine(*problem);
        return vistapane::config::kBadCommandLineStatus;
    }
    platform::ApplicationMain(argc, argv, loadMainInterface);
    return 0;
}
