// Windows of one description entry on a Qt presenter and registry of the
// test's own, opened and named as an extension does it, and the host's
// rebuild of them. The test makes the QApplication first.
#pragma once

#include "Gui.h"
#include "QtPresenter.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace stavio_test {

class PresenterWindows : public ::testing::Test {
protected:
    // Windows of the entry name, first titled title, holding a label of text.
    PresenterWindows(std::string name, std::string title, std::string text)
        : entryName(std::move(name)), entryTitle(std::move(title)), labelText(std::move(text))
    {
    }
    void TearDown() override
    {
        disposeWindows();
        QApplication::processEvents();
    }
    void disposeWindows()
    {
        for (auto& w : windows)
            w->dispose();
        windows.clear();
    }
    // Opened and named as an extension does it: open, then the title.
    stavio::Window& open(const char* title)
    {
        stavio::GuiNode label{"label", {{"text", labelText}}, {}};
        stavio::GuiNode node{"window", {{"name", entryName}, {"title", entryTitle}}, {label}};
        windows.emplace_back(new stavio::Window(registry, nullptr, node, nullptr), false);
        windows.back()->open();
        windows.back()->setTitle(stavio::toText16(title).c_str());
        return *windows.back();
    }
    // The shown window of that title, else null.
    static QWidget* shown(const QString& title)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == title)
                return top;
        return nullptr;
    }
    // A rebuild of the host's: windows closed to be rebuilt, windows opened
    // and shown in their stead, the rebuild's end.
    void rebuild(const std::function<void()>& closes, const std::function<void()>& opens = nullptr)
    {
        registry.closingToRebuild(true);
        closes();
        registry.closingToRebuild(false);
        if (opens)
            opens();
        QApplication::processEvents();
        registry.rebuildEnds();
        QApplication::processEvents();
    }

    const std::string entryName, entryTitle, labelText;
    stavio::ScriptedAnswers answers;
    stavio::QtPresenter presenter{answers};
    stavio::WindowRegistry registry{&presenter};
    std::vector<Ostrel::IPtr<stavio::Window>> windows;
};

} // namespace stavio_test
