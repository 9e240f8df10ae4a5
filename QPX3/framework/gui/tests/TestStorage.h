// A parameter storage of n continuous parameters (plain range 0..1, every
// value 0 at the start) for editor and control tests.
#pragma once

#include "framework/model/YParameterStorage.h"

#include <vector>

class TestStorage : public YParameterStorageBase {
public:
    explicit TestStorage(long count, long kind = kQRP_ParameterKind_Continuous)
        : mDefines(size_t(count)), mValues(size_t(count), 0.0f)
    {
        static const QRP_ConvProcTable kNoProcs = {nullptr, nullptr, nullptr};
        for (QRP_ParameterDefine& d : mDefines)
            d = QRP_ParameterDefine{kind, 0.0f, 1.0f, 0.0f, "p", "", &kNoProcs, nullptr, 0, 0};
        const QRP_BankDefine bank = {"init", mValues.data()};
        Create(mDefines.data(), &bank, 1, count);
    }

private:
    std::vector<QRP_ParameterDefine> mDefines;
    std::vector<float> mValues;
};
