// Effect preset files (".qpxpreset", the plug-in standard's preset format)
// for one effect component: test a file's class id, save, load. The same
// files are written and read by the effect plug-ins in a DAW host.
//
// Files are read whole and only when they are regular files of at most
// kMaxFileBytes, without waiting on them (a FIFO never blocks the caller);
// they are written through the safe writer (mode and links kept, the old
// file untouched until the new one is complete).
//
// Paths are UTF-8. errno tells why a save or load failed, when the system
// knows (0 otherwise); error() says it in words.
#pragma once

#include "sdk/base/core/funknown.h"
#include "sdk/base/qpx/icomponent.h"

#include <cstddef>
#include <string>

class MyQpxPresetFile {
public:
    // A preset holds a few kilobytes; nothing larger is one of ours.
    static constexpr size_t kMaxFileBytes = 1u << 20;

    // The component is the editor library's; not owned.
    explicit MyQpxPresetFile(Ostrel::Qpx::IComponent* component) : component_(component) {}

    // The file's bytes; false with errno set (0 for a file of the wrong
    // kind or size) and the reason in why.
    static bool read(const char* path, std::string& bytes, std::string& why);

    // 1: a preset of class uid; 0: a preset of another class; -1: the file
    // cannot be read or is no preset file.
    static int checkID(const char* path, const Ostrel::FUID& uid);
    static int checkID(const std::string& bytes, const Ostrel::FUID& uid);
    // What keeps the bytes from being read as a preset, in words; empty
    // when nothing does.
    static std::string damage(const std::string& bytes);

    // Writes the component's state under uid. A file already at path is
    // replaced only once the new one is complete, so a failed save leaves
    // it as it was.
    bool save(const char* path, const Ostrel::FUID& uid);
    // Hands the file's component state to the component; false, with the
    // component untouched, for a file of another class.
    bool load(const char* path, const Ostrel::FUID& uid);
    // The same for a file already read.
    bool load(const std::string& bytes, const Ostrel::FUID& uid);

    // Why the last save or load failed, when known; empty otherwise.
    const std::string& error() const { return error_; }

private:
    Ostrel::Qpx::IComponent* component_;
    std::string error_;
};
