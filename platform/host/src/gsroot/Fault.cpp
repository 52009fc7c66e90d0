/*
 * Lets chosen functions be made to fail on demand. Arm stores a fault under a function's name, and
 * the function asks ShouldFail on each call and returns early if told to. A mutex guards the map,
 * while the atomics can be read without it.
 */
#include "GSRoot.hpp"

#include <atomic>
#include <map>
#include <mutex>

namespace {

struct Fault {
    GSErrCode code;
    Int32 nth;         // 0: every call
    bool fromThenOn;
    Int32 calls = 0;
};

std::mutex faultMutex;
std::map<std::string, Fault>& Faults()
{
    static std::map<std::string, Fault> faults;
    return faults;
}
std::atomic<int> armedCount{0};
std::atomic<bool> fired{false};

}  // namespace

namespace GSFault {

void Arm(const std::string& function, GSErrCode code, Int32 nth, bool fromThenOn)
{
    std::lock_guard<std::mutex> lock(faultMutex);
    // Arming a name again restarts its call count; a negative nth is treated as 0.
    Faults()[function] = Fault{code, nth < 0 ? 0 : nth, fromThenOn};
    armedCount = int(Faults().size());
    fired = false;
}

void Clear()
{
    std::lock_guard<std::mutex> lock(faultMutex);
    Faults().clear();
    armedCount = 0;
    fired = false;
}

bool ShouldFail(const char* function, GSErrCode* code)
{
    // With nothing armed the call costs one atomic read and no lock, and it is not counted.
    if (armedCount.load(std::memory_order_relaxed) == 0) return false;  // the usual case
    std::lock_guard<std::mutex> lock(faultMutex);
    auto it = Faults().find(function);
    if (it == Faults().end()) return false;
    Fault& f = it->second;
    ++f.calls;
    // With nth = 2 the first call passes and the second fails; the third fails only if fromThenOn
    // is set.
    const bool fail = f.nth == 0 || f.calls == f.nth || (f.fromThenOn && f.calls > f.nth);
    if (fail) {
        *code = f.code;
        fired = true;
    }
    return fail;
}

bool Fired() { return fired.load(); }

Int32 Calls(const std::string& function)
{
    std::lock_guard<std::mutex> lock(faultMutex);
    auto it = Faults().find(function);
    return it == Faults().end() ? 0 : it->second.calls;
}

}  // namespace GSFault
