// The channel strip's framework factory: a storage made without an effect
// is created all the same, with the strip's 22 parameters at their defaults.
#include "module/YM7QParameterStorage.h"
#include "module/YQrpFactory.h"

#include "ZQ_DoDevaz/DoDevazTables.h"

#include <gtest/gtest.h>

TEST(StripFactory, AStorageWithoutAnEffectIsCreatedByItself)
{
    YQrpFactory* factory = YQrpFactory::CreateFactory();
    ASSERT_NE(nullptr, factory);
    YM7QParameterStorage* storage = factory->CreateParameterStorage(nullptr, 1);
    ASSERT_NE(nullptr, storage);
    EXPECT_EQ(kDD_NumParams, storage->GetNumParameters());
    for (long i = 0; i < kDD_NumParams; ++i)
        EXPECT_FLOAT_EQ(storage->GetNormalizedDefaultValue(i), storage->GetNormalizedValue(i)) << i;
    delete storage;
    factory->Release();
}
