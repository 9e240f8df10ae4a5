#include "EditorWindow.h"
#include "HostTool.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return qpx3host::runHostTool(args, std::cout, std::cerr, qpx3host::runEditorWindow);
}
