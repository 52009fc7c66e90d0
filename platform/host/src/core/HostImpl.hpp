// The host's own implementations of the table functions, one per API_FUNC line.
#ifndef HOST_IMPL_HPP
#define HOST_IMPL_HPP
#include "ACAPinc.h"

namespace hostimpl {
#define API_FUNC(name, params, args) GSErrCode name params;
#include "acapi/functions.def"
#undef API_FUNC
void ACAPI_WriteReport(const GS::UniString& format, bool withDial, va_list args);
}  // namespace hostimpl

#endif
