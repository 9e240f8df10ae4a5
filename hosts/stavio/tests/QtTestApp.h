// The test program's one QApplication, made on first use and kept to the
// end (Qt allows one per process).
#pragma once

#include <QApplication>

namespace stavio_test {

inline QApplication& app()
{
    static int argc = 1;
    static char name[] = "stavio_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

} // namespace stavio_test
