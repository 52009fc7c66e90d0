#include "ActivityLog.h"

#include "Config.h"
#include "platform/NotificationCenter.h"

const std::string notifyKeyOutput(vistapane::config::kNotifyKeyOutput);
std::string outputText(vistapane::config::kWelcome);

void postLogNotification(const platform::Object* sender)
{
    platform::NotificationCenter::defaultCenter().post(notifyKeyOutput, sender);
}
