/*
 * The returned pointers refer to string literals, so they stay valid for the whole run and callers
 * must not free them.
 */
#include "module/QpxVendor.h"

const char* Get_QRP_QPX_VENDOR_STRING() { return "Korvane Audio Corporation"; }
const char* Get_QRP_QPX_VENDOR_URL() { return "https://www.korvane.com"; }
const char* Get_QRP_QPX_VENDOR_MAILTO() { return "mailto:support@korvane.com"; }
const char* Get_QRP_COPYRIGHT_STRING() { return "(c) Korvane Audio Corporation. All rights reserved."; }
