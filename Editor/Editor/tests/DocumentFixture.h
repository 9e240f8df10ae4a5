// A document bound to a fake memory of the test's choice, the input seam
// and a page to put widgets on.
#pragma once

#include "FakeInput.h"
#include "SetupData.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

namespace zqtest {

template <class Mem>
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        input = std::make_unique<FakeInput>();
        doc = std::make_unique<SetupData>(nullptr, static_cast<IZQMemAPI*>(&mem));
        page = std::make_unique<QWidget>();
        page->resize(1224, 514);
    }
    void TearDown() override
    {
        page.reset();
        doc.reset();
        input.reset();
    }

    // The rate index and the digital modes (bit 1 port A, bit 0 port B).
    void layout(int fs, int mode)
    {
        mem.preset(77, 0, static_cast<uint32_t>(mode));
        doc->setSamplingFrequency(fs);
        doc->calcLayout();
        processPosted();
    }

    Mem mem;
    std::unique_ptr<FakeInput> input;
    std::unique_ptr<SetupData> doc;
    std::unique_ptr<QWidget> page;
};

}  // namespace zqtest
