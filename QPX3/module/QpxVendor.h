// The maker's texts that every effect build gives the host (vendor, web
// address, mail address, copyright): one copy for the channel strip and the
// reverb builds.
#pragma once

const char* Get_QRP_QPX_VENDOR_STRING();
const char* Get_QRP_QPX_VENDOR_URL();
const char* Get_QRP_QPX_VENDOR_MAILTO();
const char* Get_QRP_COPYRIGHT_STRING();
