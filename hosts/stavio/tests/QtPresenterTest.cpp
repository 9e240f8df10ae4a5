// The Qt front-end shows a window's controls as widgets that follow their
// values both ways, and a close by the user reaches the extension.
#include "QtTestApp.h"
#include "TestHost.h"

#include "QtPresenter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTableWidget>

namespace stavio_test {

TEST_F(HostTest, QtWindowFollowsTheValuesAndReportsUserChanges)
{
    app();
    start();
    QtPresenter presenter(host->getAnswers());
    host->setPresenter(&presenter);
    ASSERT_TRUE(host->openDeviceMenuEntry("Test Hardware Setup"));
    Window* w = host->getWindows().findOpen("TestPanel");
    ASSERT_NE(w, nullptr);

    QWidget* shown = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "TestPanel" && top->isVisible())
            shown = top;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), "Test Panel");

    auto combos = shown->findChildren<QComboBox*>();
    ASSERT_EQ(combos.size(), 1);
    EXPECT_EQ(combos[0]->count(), 3);
    EXPECT_EQ(combos[0]->currentText(), "Off");
    auto checks = shown->findChildren<QCheckBox*>();
    ASSERT_EQ(checks.size(), 1);
    auto sliders = shown->findChildren<QSlider*>();
    ASSERT_EQ(sliders.size(), 3);  // volume, level, gain of the sub-view
    ASSERT_EQ(shown->findChildren<QTableWidget*>().size(), 1);
    EXPECT_EQ(shown->findChildren<QTableWidget*>()[0]->item(1, 0)->text(), "Mix 2");

    // The value moves the widget...
    w->findControl("mode")->value->setInt(1, false);
    EXPECT_EQ(combos[0]->currentText(), "Low");
    // ...and the widget moves the value, which reaches the module.
    clearEvents();
    host->getAnswers().alerts.push_back({1, false});
    combos[0]->setCurrentIndex(2);
    EXPECT_NE(events().find("changed mode 2 2\n"), std::string::npos);
    sliders[0]->setValue(1000);
    EXPECT_EQ(w->findControl("volume")->value->displayText(), "10.0");

    // Closing the Qt window is a user close.
    clearEvents();
    shown->close();
    QApplication::processEvents();
    EXPECT_NE(events().find("window closed by user\n"), std::string::npos);
    EXPECT_EQ(host->getWindows().findOpen("TestPanel"), nullptr);
    host->shutdown();
    host->setPresenter(nullptr);
}

} // namespace stavio_test
