// Effect preset files (".qpxpreset", the plug-in standard's preset format)
// for one effect component: test a file's class id, save, load. The same
// files are written and read by the effect plug-ins in a DAW host.
//
// Paths are UTF-8. errno tells why a save or load failed, when the system
// knows (0 otherwise).
#pragma once

#include "sdk/base/core/funknown.h"
#include "sdk/base/qpx/icomponent.h"

class MyQpxPresetFile {
public:
    // The component is the editor library's; not owned.
    explicit MyQpxPresetFile(Ostrel::Qpx::IComponent* component) : component_(component) {}

    // 1: a preset of class uid; 0: a preset of another class; -1: the file
    // cannot be read or is no preset file.
    static int checkID(const char* path, const Ostrel::FUID& uid);

    // Writes the component's state under uid. A file already at path is
    // replaced only once the new one is complete, so a failed save leaves
    // it as it was.
    bool save(const char* path, const Ostrel::FUID& uid);
    // Hands the file's component state to the component; false, with the
    // component untouched, for a file of another class.
    bool load(const char* path, const Ostrel::FUID& uid);

private:
    Ostrel::Qpx::IComponent* component_;
};
