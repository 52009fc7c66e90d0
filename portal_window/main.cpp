#include "CommandLine.h"
#include "Config.h"
#include "MainInterface.h"
#include "platform/Application.h"
#include "platform/Console.h"

int main(int argc, char** argv)
{
    // Without a portal page there is nothing to show: say so and open no window.
    if (const auto problem = commandLineProblem(argc, argv)) {
        platform::console::printErrorLine(*problem);
        return vistapane::config::kBadCommandLineStatus;
    }
    // It returns only when the application could not start (no display): its status is not 0.
    return platform::ApplicationMain(argc, argv, loadMainInterface);
}
