// The commands of a host session: what a user does to the host, one line each.
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "HostCore.hpp"
#include "ProjectFile.hpp"

namespace host {

namespace {

// What a command name leads to: the usage text that Arity prints on a wrong argument count, and
// the handler that RunCommand calls.
struct Command {
    std::string usage;
    CommandHandler handler;
};

// The map is built on the first call, so a registration made while globals are still being
// initialised finds it ready, whatever the order of the source files.
std::map<std::string, Command>& Commands()
{
    static std::map<std::string, Command> commands;
    return commands;
}

// Returns false so that a caller can store the reason and leave in one statement. error must not
// be null.
bool Fail(std::string* error, const std::string& why)
{
    *error = why;
    return false;
}

// min and max leave out the command name: "fail F 5" has w.size() 3 and two arguments. w must hold
// at least the name, or the unsigned size() - 1 would wrap round; RunCommand sees to that.
bool Arity(const std::vector<std::string>& w, size_t min, size_t max, std::string* error)
{
    if (w.size() - 1 < min || w.size() - 1 > max) return Fail(error, "usage: " + Commands()[w[0]].usage);
    return true;
}

// Both bounds are inclusive. The range is tested after ParseInt has stored the number, so *value
// may hold a misfit when this returns false.
bool IntArg(const std::string& text, Int64 min, Int64 max, Int64* value, std::string* error)
{
    if (!ParseInt(text, value) || *value < min || *value > max) return Fail(error, "not a fitting number: " + text);
    return true;
}

// The palette that a click goes to: the one shown last.
bool CurrentPalette(short* dialID, std::string* error)
{
    const std::vector<DGPaletteState> open = DGDriver_OpenPalettes();
    // Hidden palettes are passed over: with A and B shown and C hidden, in that order, the result
    // is B.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (it->shown) {
            *dialID = it->dialID;
            return true;
        }
    return Fail(error, "no palette is open");
}

bool MenuCommand(CommandContext&, const std::vector<std::string>& w, std::string* error)
{
    Int64 resID, item;
    // Arity comes first because the chain stops at the first failure, so w[1] and w[2] are read
    // only if they exist. The limits on resID let the cast to short below keep its value.
    if (!Arity(w, 2, 2, error) || !IntArg(w[1], -32768, 32767, &resID, error) || !IntArg(w[2], 1, 32767, &item, error))
        return false;
    for (const MenuRegistration& m : S().menus) {
        if (m.menuResID != resID) continue;
        if (m.handler == nullptr) return Fail(error, "menu " + w[1] + " has no handler");
        // Items count from 1 on the command line, so a menu of 3 items takes 1 to 3, and item - 1
        // is the index.
        if (size_t(item) > m.items.size()) return Fail(error, "menu " + w[1] + " has no item " + w[2]);
        Emit(OutputKind::Host, "menu " + w[1] + " item " + w[2] + ": \"" + m.items[size_t(item) - 1].ToUtf8() + "\"");
        API_MenuParams params{};
        params.menuItemRef.menuResID = short(resID);
        params.menuItemRef.itemIndex = Int32(item);
        const GSErrCode result = m.handler(&params);
        // Flushed before the result is reported, so the handler's debug text comes first. An error
        // from the handler is reported as output, but the command still succeeds.
        FlushDebug();
        if (result != NoError) Emit(OutputKind::Host, "menu handler returned " + std::to_string(result));
        return true;
    }
    return Fail(error, "no menu " + w[1] + " is registered");
}

bool ClickCommand(CommandContext&, const std::vector<std::string>& w, std::string* error)
{
    Int64 item;
    short dialID;
    if (!Arity(w, 1, 1, error) || !IntArg(w[1], -32768, 32767, &item, error) || !CurrentPalette(&dialID, error))
        return false;
    Emit(OutputKind::Host, "click on palette item " + w[1]);
    short result = 0;
    DGDriver_Click(dialID, short(item), &result);
    FlushDebug();
    // The click may have closed the palette, so its state is asked for again by ID.
    if (!DGIsDialogOpen(dialID)) Emit(OutputKind::Host, "the palette closed");
    return true;
}

bool ResizeCommand(CommandContext&, const std::vector<std::string>& w, std::string* error)
{
    short dialID;
    if (!Arity(w, 0, 0, error) || !CurrentPalette(&dialID, error)) return false;
    DGDriver_Resize(dialID);
    return true;
}

bool CloseCommand(CommandContext&, const std::vector<std::string>& w, std::string* error)
{
    short dialID;
    if (!Arity(w, 0, 0, error) || !CurrentPalette(&dialID, error)) return false;
    DGDriver_Close(dialID);
    Emit(OutputKind::Host, "the palette closed");
    return true;
}

// Lists hidden palettes too, and finding none is not a failure here. The number before a button's
// text is the one that click takes.
bool PalettesCommand(CommandContext&, const std::vector<std::string>& w, std::string* error)
{
    if (!Arity(w, 0, 0, error)) return false;
    const auto open = DGDriver_OpenPalettes();
    if (open.empty()) Emit(OutputKind::Host, "no palette is open");
    for (const DGPaletteState& p : open) {
        std::string items;
        for (const RSDialogItem& i : p.items)
            if (i.control == "Button") items += " [" + std::to_string(i.item) + " " + i.text.ToUtf8() + "]";
        Emit(OutputKind::Host, "palette " + std::to_string(p.dialID) + " \"" + p.title.ToUtf8() + "\"" +
                                   (p.shown ? " shown" : " hidden") + items);
    }
    return true;
}

bool UndoCommand(CommandContext&, const std::vector<std::string>& w, std::string* error)
{
    if (!Arity(w, 0, 0, error)) return false;
    if (S().undoSteps.empty()) return Fail(error, "nothing to undo");
    // Copied before Undo() runs, since the step may be gone from the list afterwards.
    const std::string name = S().undoSteps.back().name;
    Undo();
    Emit(OutputKind::Host, "undid \"" + name + "\"");
    return true;
}

bool StepsCommand(CommandContext&, const std::vector<std::string>& w, std::string* error)
{
    if (!Arity(w, 0, 0, error)) return false;
    std::string text = "undo steps:";
    if (S().undoSteps.empty()) text += " none";
    for (const UndoStep& s : S().undoSteps) text += " \"" + s.name + "\"";
    Emit(OutputKind::Host, text);
    return true;
}

bool ShowCommand(CommandContext&, const std::vector<std::string>& w, std::string* error)
{
    if (!Arity(w, 0, 1, error)) return false;
    const std::string section = w.size() > 1 ? w[1] : "";
    if (!Model::IsSection(section)) return Fail(error, "usage: " + Commands()[w[0]].usage);
    std::istringstream lines(S().model.Show(section));
    std::string line;
    bool any = false;
    while (std::getline(lines, line)) {
        Emit(OutputKind::Model, line);
        any = true;
    }
    if (!any) Emit(OutputKind::Model, "(empty project)");
    return true;
}

bool SaveCommand(CommandContext&, const std::vector<std::string>& w, std::string* error)
{
    if (!Arity(w, 1, 1, error)) return false;
    if (!SaveProject(w[1], S().model)) return Fail(error, "cannot write " + w[1]);
    Emit(OutputKind::Host, "saved the project to " + w[1]);
    return true;
}

// fail FUNCTION CODE [NTH | NTH+]: the Nth call from now, or from the Nth on, or every call.
bool FailCommand(CommandContext&, const std::vector<std::string>& w, std::string* error)
{
    Int64 code, nth = 0;
    // The range admits both ways to write a 32-bit code: -1 and 0xFFFFFFFF both pass, and the cast
    // through UInt32 below makes them the same value.
    if (!Arity(w, 2, 3, error) || !IntArg(w[2], INT32_MIN, UINT32_MAX, &code, error)) return false;
    bool fromThenOn = false;
    if (w.size() == 4) {
        std::string n = w[3];
        // "5+" becomes 5 with fromThenOn set; a lone "+" leaves an empty text, which ParseInt
        // refuses. nth is 0 only when the argument is left out, since IntArg asks for at least 1.
        if (!n.empty() && n.back() == '+') {
            fromThenOn = true;
            n.pop_back();
        }
        if (!IntArg(n, 1, INT32_MAX, &nth, error)) return false;
    }
    GSFault::Arm(w[1], GSErrCode(UInt32(code)), Int32(nth), fromThenOn);
    return true;
}

bool ClearFaultsCommand(CommandContext&, const std::vector<std::string>& w, std::string* error)
{
    if (!Arity(w, 0, 0, error)) return false;
    GSFault::Clear();
    return true;
}

bool AnswerCommand(CommandContext&, const std::vector<std::string>& w, std::string* error)
{
    Int64 button;
    if (!Arity(w, 1, 1, error) || !IntArg(w[1], 1, 3, &button, error)) return false;
    S().answers.push_back(short(button));
    return true;
}

// The words are already split, so a run of blanks outside quotes comes out as one space, and quote
// marks are gone.
bool SayCommand(CommandContext&, const std::vector<std::string>& w, std::string*)
{
    std::string text;
    for (size_t i = 1; i < w.size(); ++i) text += (i > 1 ? " " : "") + w[i];
    Emit(OutputKind::Host, text);
    return true;
}

bool QuitCommand(CommandContext& ctx, const std::vector<std::string>& w, std::string* error)
{
    if (!Arity(w, 0, 0, error)) return false;
    if (ctx.addon != nullptr) ctx.addon->Unload();
    ctx.quit = true;
    return true;
}

const CommandRegistration builtins[] = {
    {"menu", "menu RESID ITEM", &MenuCommand},
    {"click", "click ITEM (palette item; -1 is the close box)", &ClickCommand},
    {"resize", "resize (the open palette)", &ResizeCommand},
    {"close", "close (the open palette, as the host's window command)", &CloseCommand},
    {"palettes", "palettes", &PalettesCommand},
    {"undo", "undo", &UndoCommand},
    {"steps", "steps (the undo steps)", &StepsCommand},
    {"show", "show [attributes|fills|materials|composites|elements|properties] (the model)", &ShowCommand},
    {"save", "save FILE (the model as JSON)", &SaveCommand},
    {"fail", "fail FUNCTION CODE [NTH|NTH+]", &FailCommand},
    {"clear-faults", "clear-faults", &ClearFaultsCommand},
    {"answer", "answer BUTTON (for the next alert)", &AnswerCommand},
    {"say", "say TEXT", &SayCommand},
    {"quit", "quit (unloads the add-on)", &QuitCommand},
};

}  // namespace

// A second registration under the same name replaces the first.
void RegisterCommand(const std::string& name, const std::string& usage, CommandHandler handler)
{
    Commands()[name] = Command{usage, handler};
}

// A quote mark switches quoting on or off, even inside a word, and is dropped: say "a b"c gives
// the words say and a bc. A quote mark cannot be escaped, and an unclosed one runs to the end of
// the line.
std::vector<std::string> SplitCommand(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // Set at the quote mark itself, so that "" counts as an empty word instead of
            // vanishing.
            inWord = true;
        } else if ((c == ' ' || c == '\t' || c == '\r') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

// Blank lines and lines whose first word starts with # succeed without doing anything. Handlers
// get the name as words[0], so their arguments start at index 1.
bool RunCommand(CommandContext& ctx, const std::string& line, std::string* error)
{
    const std::vector<std::string> words = SplitCommand(line);
    if (words.empty() || words[0][0] == '#') return true;
    auto it = Commands().find(words[0]);
    if (it == Commands().end()) return Fail(error, "unknown command: " + words[0]);
    const bool ok = it->second.handler(ctx, words, error);
    // Runs whether the handler succeeded or not, so debug text from a failed command is flushed
    // too.
    FlushDebug();
    return ok;
}

// The map is sorted, so the lines come in order of command name, not of registration.
std::string CommandUsage()
{
    std::string out;
    for (const auto& [name, c] : Commands()) out += "  " + c.usage + "\n";
    return out;
}

// Accepts decimal, or hexadecimal after a lower-case 0x or -0x: "-0x10" gives -16. Since the base
// is given outright, "010" is ten and not octal. *value is left alone on failure.
bool ParseInt(const std::string& text, Int64* value)
{
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would look
    // like a new one.
    errno = 0;
    char* end = nullptr;
    const bool hex = text.rfind("0x", 0) == 0 || text.rfind("-0x", 0) == 0;
    const long long v = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    // The end test refuses trailing text: "12a" stops at the a and fails.
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    *value = v;
    return true;
}

}  // namespace host
