// bimhost: loads an add-on bundle into a project and runs a session of host events.
#include <cstdio>
#include <cstring>
#include <iostream>

#include "HostCore.hpp"
#include "ProjectFile.hpp"
#include "ProcessServices.hpp"

// The allocator hands memory back to the system as soon as it is free, so that a session that
// ran out of memory (a project too large for it) still has what its refusal needs.
extern "C" const char* malloc_conf;
const char* malloc_conf = "retain:false";

namespace {

void Usage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: bimhost --addon BUNDLE [--language CODE] [--project FILE | --untitled] [--teamwork]\n"
                 "               [--without FUNCTION]... [--own-processes] [COMMAND ...]\n"
                 "Runs the commands given as arguments, or one per line from standard input.\n"
                 "--own-processes: the process list shows only the processes this session started\n"
                 "(so that other programs of the machine do not count as a running portal window).\n"
                 "Commands:\n%s",
                 host::CommandUsage().c_str());
}

// Returns the status instead of exiting, so that main can end with "return Die(...)". Standard
// output is flushed before the message is written, so that the two appear in order on a shared
// terminal. Status 2 stands for a bad option or a failed command, 1 for a project or add-on that
// does not load.
int Die(const std::string& message, int status)
{
    host::FlushDebug();
    std::fflush(stdout);
    std::fprintf(stderr, "bimhost: %s\n", message.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string bundle, language = "INT", project;
    bool untitled = false, teamwork = false;
    std::vector<std::string> without, commands;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i onto it, so that the loop does not read
        // it again: with --project at i = 1, the file is argv[2] and the loop goes on at 3.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--addon") {
            if (!value(&bundle)) return Die("--addon needs a bundle path", 2);
        } else if (a == "--language") {
            if (!value(&language) || language.empty()) return Die("--language needs a language code", 2);
        } else if (a == "--project") {
            if (!value(&project)) return Die("--project needs a file", 2);
        } else if (a == "--untitled") {
            untitled = true;
        } else if (a == "--teamwork") {
            teamwork = true;
        } else if (a == "--own-processes") {
            ProcessServices::SetProcessFilter(&ProcessServices::IsChildOfThisProcess);
        } else if (a == "--without") {
            if (!value(&v)) return Die("--without needs a host function name", 2);
            without.push_back(v);
        } else if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a.rfind("--", 0) == 0) {
            // Must come after the known options. Only a leading "--" counts, so a word such as
            // "-x" becomes a command.
            return Die("unknown option " + a, 2);
        } else {
            commands.push_back(a);
        }
    }
    if (bundle.empty()) {
        Usage(stderr);
        return 2;
    }
    // Checked after the loop so that the order of the two options does not matter.
    if (untitled && !project.empty()) return Die("--untitled and --project exclude each other", 2);

    host::S().echo = true;
    host::ResetSession(language);
    std::string error;
    if (!project.empty()) {
        if (!host::OpenProject(project, &host::S().model, &error)) return Die(error, 1);
        host::S().project.untitled = false;
        host::S().project.file = project;
    }
    host::S().project.teamwork = teamwork;

    host::Addon addon;
    // The project is opened and its fields are set first, so that whatever loading the add-on runs
    // finds them in place.
    if (!addon.LoadBundle(bundle, &error, without)) return Die(error, 1);

    // The context holds the address of addon, which therefore has to outlive it.
    host::CommandContext ctx{&addon};
    auto run = [&](const std::string& line) {
        if (!host::RunCommand(ctx, line, &error)) return false;
        return true;
    };
    // Commands given as arguments take the place of standard input, which is then not read here.
    // The first failing command ends the session.
    if (!commands.empty()) {
        for (const std::string& c : commands) {
            if (ctx.quit) break;
            if (!run(c)) return Die(error + " (in \"" + c + "\")", 2);
        }
    } else {
        std::string line;
        int lineNo = 0;
        // The quit flag is tested before reading, so that a session told to quit does not wait for
        // another line. Blank lines count too, so the reported number matches the input.
        while (!ctx.quit && std::getline(std::cin, line)) {
            ++lineNo;
            if (!run(line)) return Die(error + " (line " + std::to_string(lineNo) + ")", 2);
        }
    }
    if (addon.Loaded()) addon.Unload();
    host::FlushDebug();
    return 0;
}
