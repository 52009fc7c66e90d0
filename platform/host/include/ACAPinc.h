// The host programming interface as an add-on sees it: the records, the host functions
// (reached through the function table that the host hands over at load) and the
// binding between host and add-on.
#ifndef ACAPINC_H
#define ACAPINC_H

#include <cstdarg>
#include "GSRoot.hpp"
#include "APIdefs_Base.h"
#include "APIdefs_Attributes.h"
#include "APIdefs_Elements.h"
#include "APIdefs_Properties.h"
#include "APIdefs_Interface.h"

#define API_FUNC(name, params, args) GSErrCode name params;
#include "acapi/functions.def"
#undef API_FUNC
GSErrCode ACAPI_Selection_Get(API_SelectionInfo* selectionInfo, GS::Array<API_Neig>* selNeigs, bool onlyEditable, bool ignorePartialSelection = true, API_SelRelativePosID relativePosToMarquee = API_InsidePartially);

// Default arguments, as the host's headers give them.
GSErrCode ACAPI_Environment(API_EnvironmentID code, void* par1 = nullptr, void* par2 = nullptr);
GSErrCode ACAPI_Goodies(Int32 code, void* par1 = nullptr, void* par2 = nullptr);
GSErrCode ACAPI_Database(Int32 code, void* par1 = nullptr, void* par2 = nullptr);
GSErrCode ACAPI_Interface(Int32 code, void* par1 = nullptr, void* par2 = nullptr);
GSErrCode ACAPI_Attribute_Create(API_Attribute* attribute, API_AttributeDef* defs = nullptr);
GSErrCode ACAPI_Attribute_Modify(API_Attribute* attribute, API_AttributeDef* defs = nullptr);
GSErrCode ACAPI_Element_Get(API_Element* element, UInt32 mask = 0);
GSErrCode ACAPI_Element_GetHeader(API_Elem_Head* header, UInt32 mask = 0);
GSErrCode ACAPI_Element_GetMemo(API_Guid guid, API_ElementMemo* memo, UInt64 mask = APIMemoMask_All);
GSErrCode ACAPI_Element_GetElemList(API_ElemTypeID typeID, GS::Array<API_Guid>* elemList,
                                    API_ElemFilterFlags filterBits = APIFilt_None, API_ElemVariationID variationID = 0,
                                    const API_Guid& renovationFilterGuid = APINULLGuid);

// Writes to the host's report window; the text is read as a printf format. withDial (true or
// false; an int, since the last named parameter of a variadic function must not be promoted)
// also shows it in an alert.
void ACAPI_WriteReport(const GS::UniString& format, int withDial, ...);

// The add-on's own resource module, opened when the add-on was loaded.
GSResModule ACAPI_GetOwnResModule();

// ---- binding between host and add-on ---------------------------------------
constexpr UInt32 API_BindingVersion = 1;

// The host's function table. size is sizeof of the host's table: slots beyond an add-on's
// own table are unknown to it, slots the host leaves empty answer APIERR_NOTSUPPORTED.
struct API_FunctionTable {
    UInt32 size;
    UInt32 version;
    void (*ACAPI_WriteReport)(const GS::UniString& format, bool withDial, va_list args);
#define API_FUNC(name, params, args) GSErrCode (*name) params;
#include "acapi/functions.def"
#undef API_FUNC
};

typedef void* API_ClientHandle;

// The add-on's entry functions, in the order the host calls them.
struct API_AddonEntryTable {
    UInt32 size;
    UInt32 version;
    API_AddonType (*CheckEnvironment)(API_EnvirParams* envir);
    GSErrCode (*RegisterInterface)();
    GSErrCode (*Initialize)(API_ClientHandle client);
    GSErrCode (*FreeData)();
};

#define ACAP_EXPORT extern "C" __attribute__((visibility("default")))

// The only two functions a bundle exports.
ACAP_EXPORT GSErrCode GetExportedFuncAddrs(API_AddonEntryTable* entries);
ACAP_EXPORT GSErrCode SetImportedFuncAddrs(const API_FunctionTable* table);
typedef GSErrCode (*GetExportedFuncAddrsProc)(API_AddonEntryTable* entries);
typedef GSErrCode (*SetImportedFuncAddrsProc)(const API_FunctionTable* table);

// The add-on's entry functions, defined by the add-on.
API_AddonType CheckEnvironment(API_EnvirParams* envir);
GSErrCode RegisterInterface();
GSErrCode Initialize();
GSErrCode FreeData();

#endif
