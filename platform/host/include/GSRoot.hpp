// Host base library: basic types, Unicode strings, identities, arrays, exceptions,
// memory handles, character utilities, debug print, string resources and the host's
// fault-injection switchboard. Shared by the host program and the add-ons it loads.
#ifndef GSROOT_HPP
#define GSROOT_HPP

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#define GSROOT_API __attribute__((visibility("default")))

typedef int8_t Int8;
typedef uint8_t UInt8;
typedef int16_t Int16;
typedef uint16_t UInt16;
typedef int32_t Int32;
typedef uint32_t UInt32;
typedef int64_t Int64;
typedef uint64_t UInt64;
typedef Int32 GSErrCode;
typedef Int64 GSSize;
typedef char* GSPtr;
typedef const char* GSConstPtr;
typedef char** GSHandle;
typedef const char* const* GSConstHandle;
typedef Int32 GSResID;
typedef Int32 GSResModule;
typedef UInt16 GSChar;

constexpr GSErrCode NoError = 0;
constexpr GSErrCode ErrMemoryFull = -108;  // what BMError reports after a failed allocation

// Character codes of 8-bit text. On this platform the default code is UTF-8 as well.
enum GSCharCode : Int32 {
    CC_Default = 0,
    CC_UTF8    = 99
};

namespace GS {

enum CaseComparison { CaseSensitive, CaseInsensitive };

// Unicode text, held as UTF-8.
class GSROOT_API UniString {
public:
    class CStr {
    public:
        explicit CStr(std::string s) : text(std::move(s)) {}
        const char* Get() const { return text.c_str(); }
        operator const char*() const { return text.c_str(); }
    private:
        std::string text;
    };

    UniString() = default;
    UniString(const char* text, GSCharCode code = CC_Default);
    UniString(const std::string& text, GSCharCode code = CC_Default);

    CStr ToCStr(GSCharCode code = CC_Default) const;
    const std::string& ToUtf8() const { return text; }

    UInt32 GetLength() const;  // in code points
    bool IsEmpty() const { return text.empty(); }
    void Clear() { text.clear(); }

    UniString& Append(const UniString& other) { text += other.text; return *this; }
    UniString& operator+=(const UniString& other) { return Append(other); }
    UniString& operator+=(const char* other) { return Append(UniString(other)); }
    UniString operator+(const UniString& other) const { UniString r(*this); r.Append(other); return r; }

    // Replaces every occurrence; returns how many were replaced.
    UInt32 ReplaceAll(const UniString& from, const UniString& to);
    bool Contains(const UniString& part) const { return text.find(part.text) != std::string::npos; }

    UniString ToLowerCase() const;
    UniString ToUpperCase() const;
    bool IsEqual(const UniString& other, CaseComparison cs = CaseSensitive) const;
    Int32 Compare(const UniString& other) const;

    bool operator==(const UniString& o) const { return text == o.text; }
    bool operator!=(const UniString& o) const { return text != o.text; }
    bool operator<(const UniString& o) const { return text < o.text; }

private:
    std::string text;
};

inline UniString operator+(const char* a, const UniString& b) { return UniString(a) + b; }

// 128-bit identity.
class GSROOT_API Guid {
public:
    Guid();                          // the null identity
    explicit Guid(const char* text); // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" or without braces
    void Generate();                 // a new random identity
    bool IsNull() const;
    void Clear();
    bool FromString(const char* text);
    UniString ToUniString() const;   // lower-case hex with dashes, no braces
    bool operator==(const Guid& o) const;
    bool operator!=(const Guid& o) const { return !(*this == o); }
    UInt8 bytes[16];
};

// Dynamic array.
template <typename T>
class Array {
public:
    Array() = default;
    Array(std::initializer_list<T> items) : items(items) {}
    void Push(const T& item) { items.push_back(item); }
    void Push(T&& item) { items.push_back(std::move(item)); }
    UInt32 GetSize() const { return static_cast<UInt32>(items.size()); }
    bool IsEmpty() const { return items.empty(); }
    void Clear() { items.clear(); }
    void SetCapacity(UInt32 n) { items.reserve(n); }
    T& operator[](UInt32 i) { return items[i]; }
    const T& operator[](UInt32 i) const { return items[i]; }
    T& GetLast() { return items.back(); }
    const T& GetLast() const { return items.back(); }
    void Delete(UInt32 i) { items.erase(items.begin() + i); }
    void Insert(UInt32 i, const T& item) { items.insert(items.begin() + i, item); }
    bool Contains(const T& item) const {
        for (const T& x : items) if (x == item) return true;
        return false;
    }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    bool operator==(const Array& o) const { return items == o.items; }
    bool operator!=(const Array& o) const { return !(items == o.items); }
private:
    std::vector<T> items;
};

// The host libraries' exception.
class GSROOT_API GSException {
public:
    GSException() = default;
    GSException(const UniString& message, const char* file = nullptr, UInt32 line = 0,
                const GSException* cause = nullptr, GSErrCode id = 0);
    virtual ~GSException();
    const UniString& GetMessage() const { return message; }
    const char* GetFile() const { return file.empty() ? nullptr : file.c_str(); }
    UInt32 GetLine() const { return line; }
    GSErrCode GetID() const { return id; }
    bool HasCause() const { return hasCause; }
private:
    UniString message;
    std::string file;
    UInt32 line = 0;
    bool hasCause = false;
    GSErrCode id = 0;
};

}  // namespace GS

// ---- memory handles --------------------------------------------------------
constexpr Int32 ALLOCATE_CLEAR = 2;

GSROOT_API GSHandle BMAllocateHandle(GSSize size, Int32 flags, GSSize reserved);
GSROOT_API GSHandle BMReallocHandle(GSHandle handle, GSSize newSize, Int32 flags, GSSize reserved);
GSROOT_API void BMKillHandle(GSHandle* handle);
GSROOT_API GSSize BMGetHandleSize(GSConstHandle handle);
GSROOT_API GSErrCode BMError();
GSROOT_API Int64 BMLiveHandleCount();  // handles allocated and not yet killed

// ---- 8-bit text ------------------------------------------------------------
GSROOT_API void CHCopyC(const char* source, char* dest);
// Copies at most destSize - 1 bytes, never splitting a UTF-8 character, and terminates.
GSROOT_API void CHTruncate(const char* source, char* dest, GSSize destSize);

// ---- debug output ----------------------------------------------------------
GSROOT_API void DBPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The host decides where debug text goes; without a sink it goes to standard error.
GSROOT_API void DBSetSink(std::function<void(const std::string&)> sink);

// ---- string resources ------------------------------------------------------
// A resource module is a resource file opened by path; 0 is "no module".
GSROOT_API GSResModule RSOpenModule(const char* path);
GSROOT_API void RSCloseModule(GSResModule module);
GSROOT_API bool RSGetIndString_ParamAdapter(GS::UniString* result, GSResID resID, Int32 index,
                                            GSResModule module, Int32 stringType = 0);
// All items of a string list or menu resource, in order.
GSROOT_API bool RSGetStringList(GSResModule module, const char* kind, GSResID resID,
                                std::vector<GS::UniString>* items);

struct RSDialogItem {
    Int16 item;
    std::string control;  // "Button", "CloseBox", ...
    GS::UniString text;
    Int32 x, y, width, height;
};
struct RSDialog {
    GS::UniString title;
    std::vector<RSDialogItem> items;
};
GSROOT_API bool RSGetDialog(GSResModule module, GSResID resID, RSDialog* dialog);

// ---- fault injection -------------------------------------------------------
// The host can make any of its functions fail: the Nth call after arming (once, or from
// then on), or every call. Wrapped functions ask ShouldFail with their own name.
namespace GSFault {
GSROOT_API void Arm(const std::string& function, GSErrCode code, Int32 nth = 0, bool fromThenOn = false);
GSROOT_API void Clear();
GSROOT_API bool ShouldFail(const char* function, GSErrCode* code);
GSROOT_API bool Fired();                         // did any armed fault fire?
GSROOT_API Int32 Calls(const std::string& function);  // calls counted since arming
}

#endif
