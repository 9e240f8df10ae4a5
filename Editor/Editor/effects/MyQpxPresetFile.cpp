#include "MyQpxPresetFile.h"

#include "sdk/base/streams/filestream.h"
#include "sdk/base/streams/presetfile.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

using Ostrel::FUID;
using Ostrel::IPtr;
using Ostrel::Qpx::FileStream;
using Ostrel::Qpx::PresetFile;

namespace {

// A new file "<target>.<8 hex digits>" beside target, made exclusively so
// that no other file is ever truncated; null (errno set) when none can be.
FileStream* createBeside(const std::string& target, std::string& temp)
{
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
        temp = target + suffix;
        errno = 0;
        if (FileStream* stream = FileStream::open(temp.c_str(), "wbx"))
            return stream;
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

}  // namespace

int MyQpxPresetFile::checkID(const char* path, const FUID& uid)
{
    if (!path)
        return -1;
    try {
        IPtr<FileStream> stream(FileStream::open(path, "rb"), false);
        if (!stream)
            return -1;
        PresetFile file(stream);
        if (!file.readChunkList())
            return -1;
        return file.getClassID() == uid ? 1 : 0;
    } catch (...) {
        return -1;
    }
}

bool MyQpxPresetFile::save(const char* path, const FUID& uid)
{
    errno = 0;
    if (!path || !component_)
        return false;
    std::string temp;
    bool created = false;
    try {
        const std::string target(path);
        bool written = false;
        {
            IPtr<FileStream> stream(createBeside(target, temp), false);
            if (!stream)
                return false;
            created = true;
            written = PresetFile::savePreset(stream, uid, component_);
        }  // closed here: what the buffered writes left must read back whole
        if (written && checkID(temp.c_str(), uid) == 1 && std::rename(temp.c_str(), target.c_str()) == 0)
            return true;
    } catch (...) {
    }
    const int reason = errno;
    if (created)
        std::remove(temp.c_str());
    errno = reason;
    return false;
}

bool MyQpxPresetFile::load(const char* path, const FUID& uid)
{
    errno = 0;
    if (!path || !component_)
        return false;
    try {
        IPtr<FileStream> stream(FileStream::open(path, "rb"), false);
        return stream && PresetFile::loadPreset(stream, uid, component_);
    } catch (...) {
        return false;
    }
}
