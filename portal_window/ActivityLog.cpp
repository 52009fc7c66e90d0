#include "ActivityLog.h"

#include "Config.h"
#include "platform/NotificationCenter.h"

const std::string notifyKeyOutput(vistapane::config::kNotifyKeyOutput);
std::string outputText(vistapane::config::kWelcome);

namespace {

// The first position at or after `from` where a character of a UTF-8 text begins: a cut there
// splits no character.
std::size_t toCharacterStart(std::string_view text, std::size_t from)
{
    while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
    return from;
}

}  // namespace

void appendToActivityLog(std::string_view text)
{
    const std::size_t first = vistapane::config::kWelcome.size();
    const std::size_t room = vistapane::config::kMaxLogBytes - first;
    if (text.size() >= room) {
        // The text alone fills the log: of everything before it only the first line stays.
        text.remove_prefix(toCharacterStart(text, text.size() - room));
        outputText.resize(first);
    }
    outputText += text;
    if (outputText.size() > vistapane::config::kMaxLogBytes) {
        const std::size_t end = toCharacterStart(outputText, first + outputText.size() - vistapane::config::kMaxLogBytes);
        outputText.erase(first, end - first);
    }
}

void postLogNotification(const platform::Object* sender)
{
    platform::NotificationCenter::defaultCenter().post(notifyKeyOutput, sender);
}
