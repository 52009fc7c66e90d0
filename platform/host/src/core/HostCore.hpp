// The host stand-in's core: the session (settings, registrations, undo steps, output),
// the function table handed to add-ons, add-on loading and the session commands.
#ifndef HOST_CORE_HPP
#define HOST_CORE_HPP

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ACAPinc.h"
#include "DGDriver.h"
#include "Model.hpp"

namespace host {

// ---- output ---------------------------------------------------------------
enum class OutputKind { Debug, Report, Alert, Beep, Host, Model };

struct OutputLine {
    OutputKind kind;
    std::string text;
};

const char* PrefixOf(OutputKind kind);   // "debug: ", "report: ", ...

// ---- session ---------------------------------------------------------------
struct ProjectSettings {
    bool untitled = true;
    bool teamwork = false;
    std::string file;   // the project file's path when it has been saved
};

struct MenuRegistration {
    short menuResID;
    short promptResID;
    Int32 position;
    Int32 flags;
    APIMenuCommandProc handler = nullptr;
    std::vector<GS::UniString> items;
};

struct ModelessWindow {
    Int32 referenceID;
    APIPaletteControlCallBackProc callback;
    Int32 controlFlags;
    API_Guid guid;
};

struct InteractionState;   // Interaction.hpp

struct UndoStep {
    std::string name;
    std::shared_ptr<const Model> before;
};

struct Session {
    std::string language = "INT";
    ProjectSettings project;

    GSResModule addonResources = 0;   // the host's own view of the add-on's resource file
    std::vector<std::pair<Int32, Int32>> services;
    std::vector<MenuRegistration> menus;
    std::vector<ModelessWindow> windows;

    Model model;
    std::vector<UndoStep> undoSteps;
    int commandDepth = 0;

    std::vector<OutputLine> transcript;
    bool echo = false;          // print every line on standard output as it comes
    std::string debugPartial;   // debug text not yet ended by a line end
    std::deque<short> answers;  // buttons for the next alerts; empty: the first button
    std::vector<DGAlertRecord> alerts;
    std::shared_ptr<InteractionState> interaction;   // the user's inputs given ahead, the selection
};

Session& S();

// A fresh session: empty registrations and transcript, a new project, the output sinks
// and the alert handler of the dialog library installed.
void ResetSession(const std::string& language = "INT");
void Emit(OutputKind kind, const std::string& text);
void FlushDebug();
std::string TranscriptText();            // every line with its prefix
std::string TranscriptText(OutputKind kind);  // the lines of one kind, without prefix
void ClearTranscript();

// Model changes are allowed only inside an undoable command.
GSErrCode RequireCommandScope();

// Undoes the last step; false when there is none.
bool Undo();

// ---- selectors of the dispatching host functions ----------------------------
enum class SelectorFamily { Environment, Goodies, Database, Interface };
typedef GSErrCode (*SelectorHandler)(void* par1, void* par2);
void RegisterSelector(SelectorFamily family, Int32 code, SelectorHandler handler);
struct SelectorRegistration {
    SelectorRegistration(SelectorFamily family, Int32 code, SelectorHandler handler)
    {
        RegisterSelector(family, code, handler);
    }
};
GSErrCode DispatchSelector(SelectorFamily family, Int32 code, void* par1, void* par2);

// ---- the function table ----------------------------------------------------
// The host's table, every slot wrapped by fault injection. Names listed in `without`
// are left empty, as a host that lacks them would.
API_FunctionTable MakeFunctionTable(const std::vector<std::string>& without = {});

// ---- add-on loading ----------------------------------------------------------
class Addon {
public:
    ~Addon();
    // Loads a bundle with dlopen and binds it. False with a one-line reason on failure.
    bool LoadBundle(const std::string& path, std::string* error, const std::vector<std::string>& without = {});
    // Binds an add-on linked into this program.
    bool LoadLinked(GetExportedFuncAddrsProc getExported, SetImportedFuncAddrsProc setImported,
                    const std::string& resourceFile, std::string* error,
                    const std::vector<std::string>& without = {});
    // FreeData, unbinding, dlclose.
    void Unload();
    bool Loaded() const { return loaded; }
    API_AddonType Type() const { return type; }
    const API_EnvirParams& Envir() const { return envir; }
    GSErrCode RegisterResult() const { return registerResult; }
    GSErrCode InitializeResult() const { return initializeResult; }

private:
    bool Bind(const std::string& resourceFile, std::string* error, const std::vector<std::string>& without);
    void* handle = nullptr;
    GetExportedFuncAddrsProc getExported = nullptr;
    SetImportedFuncAddrsProc setImported = nullptr;
    API_AddonEntryTable entries{};
    API_FunctionTable table{};
    API_EnvirParams envir;
    API_AddonType type = APIAddon_DontRegister;
    GSErrCode registerResult = NoError;
    GSErrCode initializeResult = NoError;
    bool loaded = false;
};

// ---- session commands --------------------------------------------------------
// A command line of a session: its words, split at blanks ("..." keeps blanks).
std::vector<std::string> SplitCommand(const std::string& line);

struct CommandContext {
    Addon* addon;
    bool quit = false;
};
// Returns false with a one-line reason for an unknown command or a bad argument.
typedef bool (*CommandHandler)(CommandContext& ctx, const std::vector<std::string>& words, std::string* error);
void RegisterCommand(const std::string& name, const std::string& usage, CommandHandler handler);
struct CommandRegistration {
    CommandRegistration(const std::string& name, const std::string& usage, CommandHandler handler)
    {
        RegisterCommand(name, usage, handler);
    }
};
bool RunCommand(CommandContext& ctx, const std::string& line, std::string* error);
std::string CommandUsage();

// Parsing helpers for commands.
bool ParseInt(const std::string& text, Int64* value);   // decimal or 0x hex, may be negative

}  // namespace host

#endif
