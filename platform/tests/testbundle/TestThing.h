// Interface and ids of the bundle that tests of the plug-in service load.
#pragma once

#include "CrossPlatformCOM.h"

#define TEST_TYPE1 "A1B2C3D4-0001-4000-8000-000000000001"
#define TEST_TYPE2 "A1B2C3D4-0001-4000-8000-000000000002"
#define TEST_FACTORY_A "A1B2C3D4-0002-4000-8000-00000000000A"
#define TEST_FACTORY_B "A1B2C3D4-0002-4000-8000-00000000000B"
#define TEST_IID_THING "A1B2C3D4-0003-4000-8000-000000000001"
#define TEST_BUNDLE_ID "com.korvane.test.TestThing"

class ITestThing : public IUnknown {
public:
    virtual int32_t Answer() = 0;
    // Identifier of the bundle the object's code was loaded from.
    virtual const char* OwnBundleIdentifier() = 0;
};
