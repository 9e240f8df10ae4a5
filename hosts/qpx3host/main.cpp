#include "EditorWindow.h"
#include "HostTool.h"
#include "MessageBoxCopy.h"
#include "NoDisplay.h"
#include "SafeFile.h"

#include <QApplication>

#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    // Ended by a signal at any point (writing its output, its window open),
    // it leaves no temporary file of an output behind.
    safefile::removeTemporariesOnSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    // Made before the plug-in is loaded, so that a missing display ends the
    // program before it holds anything.
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    std::unique_ptr<QApplication> app;
    const auto openDisplay = [&app] {
        NoDisplayGuard guard("qpx3host");
        app.reset(new QApplication(qtArgc, qtArgv));
        guard.release();
        MessageBoxCopy::install(*app);
    };
    return qpx3host::runHostTool(args, std::cout, std::cerr, qpx3host::runEditorWindow, openDisplay);
}
