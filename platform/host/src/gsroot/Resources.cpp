/*
 * Reads text resource files into numbered modules and answers lookups for string lists, menus and
 * dialogs. RSOpenModule parses a whole file and returns a module number, which the lookup
 * functions take until RSCloseModule removes it. Results are copied out under the module lock, so
 * they stay valid after the module is closed.
 */
#include "GSRoot.hpp"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

// A resource file is text: a header line per resource ("STR# 32000", "MENU 32650",
// "DIAL 32756 \"Title\"") followed by its item lines ("1 \"text\"" for strings,
// "1 Button X Y W H \"text\"" for dialog items). Lines starting with # are comments.
namespace {

struct Resources {
    std::map<std::pair<std::string, GSResID>, std::vector<GS::UniString>> lists;
    std::map<GSResID, RSDialog> dialogs;
};

// Guards the module map and nextModule. Find takes no lock itself, so its callers must hold this
// one while they use the pointer it returns.
std::mutex modulesMutex;
std::map<GSResModule, Resources>& Modules()
{
    static std::map<GSResModule, Resources> modules;
    return modules;
}
GSResModule nextModule = 1;

bool ReadQuoted(std::istream& in, std::string* out)
{
    in >> std::ws;
    if (in.get() != '"') return false;
    out->clear();
    for (int c; (c = in.get()) != EOF;) {
        if (c == '"') return true;
        // A backslash followed by n becomes a newline; before any other character it is dropped
        // and that character is kept, which is how a quote gets into a text.
        if (c == '\\') {
            c = in.get();
            if (c == 'n') c = '\n';
            if (c == EOF) return false;
        }
        *out += char(c);
    }
    // The line ended before the closing quote.
    return false;
}

bool Parse(std::istream& file, Resources* res)
{
    // Both kind and id carry over from line to line: an item belongs to the last header read.
    std::string line, kind;
    GSResID id = 0;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        std::string first;
        // Only a leading # marks a comment, so the header word STR# passes.
        if (!(in >> first) || first[0] == '#') continue;
        if (first == "STR#" || first == "MENU" || first == "DIAL") {
            kind = first;
            if (!(in >> id)) return false;
            if (kind == "DIAL") {
                std::string title;
                if (!ReadQuoted(in, &title)) return false;
                res->dialogs[id].title = GS::UniString(title, CC_UTF8);
            } else {
                // Creates the list even if no items follow, so looking up an empty resource still
                // succeeds.
                res->lists[{kind, id}];
            }
            continue;
        }
        if (kind.empty()) return false;
        // A word that is not a number reads as 0, which the check for list items below refuses.
        const long index = std::strtol(first.c_str(), nullptr, 10);
        if (kind == "DIAL") {
            RSDialogItem item{};
            item.item = Int16(index);
            std::string text;
            if (!(in >> item.control >> item.x >> item.y >> item.width >> item.height) || !ReadQuoted(in, &text))
                return false;
            item.text = GS::UniString(text, CC_UTF8);
            res->dialogs[id].items.push_back(item);
        } else {
            std::string text;
            if (!ReadQuoted(in, &text)) return false;
            auto& items = res->lists[{kind, id}];
            if (index < 1) return false;
            // Items may come in any order, and gaps hold empty strings: if item 3 comes first, the
            // list grows to 3 with items 1 and 2 empty. A repeated index keeps the later text.
            if (items.size() < size_t(index)) items.resize(size_t(index));
            items[size_t(index) - 1] = GS::UniString(text, CC_UTF8);
        }
    }
    return true;
}

const Resources* Find(GSResModule module)
{
    auto it = Modules().find(module);
    return it == Modules().end() ? nullptr : &it->second;
}

}  // namespace

GSResModule RSOpenModule(const char* path)
{
    std::ifstream file(path != nullptr ? path : "");
    Resources res;
    // Parsed into a local object before the lock is taken, so a bad file never leaves a
    // half-filled module.
    if (!file || !Parse(file, &res)) return 0;
    std::lock_guard<std::mutex> lock(modulesMutex);
    // Numbers start at 1 because 0 means failure, and a closed module's number is not given out
    // again by this counter.
    const GSResModule module = nextModule++;
    Modules()[module] = std::move(res);
    return module;
}

void RSCloseModule(GSResModule module)
{
    std::lock_guard<std::mutex> lock(modulesMutex);
    Modules().erase(module);
}

bool RSGetStringList(GSResModule module, const char* kind, GSResID resID, std::vector<GS::UniString>* items)
{
    std::lock_guard<std::mutex> lock(modulesMutex);
    const Resources* res = Find(module);
    if (res == nullptr || items == nullptr) return false;
    auto it = res->lists.find({kind, resID});
    if (it == res->lists.end()) return false;
    *items = it->second;
    return true;
}

bool RSGetIndString_ParamAdapter(GS::UniString* result, GSResID resID, Int32 index, GSResModule module, Int32)
{
    GSErrCode injected;
    if (GSFault::ShouldFail("RSGetIndString_ParamAdapter", &injected)) return false;
    std::vector<GS::UniString> items;
    // RSGetStringList takes the lock; taking it here as well would deadlock, since std::mutex is
    // not recursive.
    if (result == nullptr || !RSGetStringList(module, "STR#", resID, &items)) return false;
    // Indexes count from 1, so a list of 3 accepts 1 to 3. On failure the caller's string is left
    // as it was.
    if (index < 1 || size_t(index) > items.size()) return false;
    *result = items[size_t(index) - 1];
    return true;
}

bool RSGetDialog(GSResModule module, GSResID resID, RSDialog* dialog)
{
    std::lock_guard<std::mutex> lock(modulesMutex);
    const Resources* res = Find(module);
    if (res == nullptr || dialog == nullptr) return false;
    auto it = res->dialogs.find(resID);
    // A missing dialog leaves the caller's record unchanged.
    if (it == res->dialogs.end()) return false;
    *dialog = it->second;
    return true;
}
