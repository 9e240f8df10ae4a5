/*
 * Moves presets between disk and a component by way of memory: safefile reads or writes the whole
 * file, while PresetFile parses or builds the bytes in a stream. Saving and loading reset errno
 * and error_ first, so both describe that call alone. Exceptions thrown while parsing or building
 * become ordinary failure results.
 */
#include "MyQpxPresetFile.h"

#include "SafeFile.h"

#include "sdk/base/streams/memorystream.h"
#include "sdk/base/streams/presetfile.h"

#include <cerrno>
#include <cstring>
#include <vector>

using Ostrel::FUID;
using Ostrel::IPtr;
using Ostrel::Qpx::PresetFile;

namespace {

// A preset's bytes in memory: read from a file read whole, or written whole
// before they go to the file; never more than a preset file may hold.
IPtr<Ostrel::Qpx::MemoryStream> bytesStream(const std::string& bytes = std::string())
{
    return IPtr<Ostrel::Qpx::MemoryStream>(
        new Ostrel::Qpx::MemoryStream(std::vector<char>(bytes.begin(), bytes.end()),
                                      Ostrel::int64(MyQpxPresetFile::kMaxFileBytes)),
        false);
}

}  // namespace

bool MyQpxPresetFile::read(const char* path, std::string& bytes, std::string& why)
{
    // Cleared first, so a null path also leaves no old content behind.
    bytes.clear();
    if (!path) {
        errno = EINVAL;
        why = std::strerror(EINVAL);
        return false;
    }
    return safefile::readRegularFile(path, kMaxFileBytes, bytes, why);
}

int MyQpxPresetFile::checkID(const char* path, const FUID& uid)
{
    std::string bytes, why;
    return read(path, bytes, why) ? checkID(bytes, uid) : -1;
}

// Only the chunk list and class id are looked at. A result of 1 does not mean the component will
// accept the state, which it judges during load.
int MyQpxPresetFile::checkID(const std::string& bytes, const FUID& uid)
{
    try {
        IPtr<Ostrel::Qpx::MemoryStream> stream = bytesStream(bytes);
        PresetFile file(stream);
        if (!file.readChunkList())
            return -1;
        return file.getClassID() == uid ? 1 : 0;
    } catch (...) {
        return -1;
    }
}

std::string MyQpxPresetFile::damage(const std::string& bytes)
{
    try {
        IPtr<Ostrel::Qpx::MemoryStream> stream = bytesStream(bytes);
        PresetFile file(stream);
        return PresetFile::damageText(file.examine());
    } catch (...) {
        return PresetFile::damageText(PresetFile::kNoPreset);
    }
}

bool MyQpxPresetFile::save(const char* path, const FUID& uid)
{
    // A value left by some earlier system call would otherwise be shown as the reason for this
    // failure.
    errno = 0;
    error_.clear();
    if (!path || !component_)
        return false;
    try {
        IPtr<Ostrel::Qpx::MemoryStream> stream = bytesStream();
        if (!PresetFile::savePreset(stream, uid, component_))
            return false;
        const std::string bytes(stream->bytes().begin(), stream->bytes().end());
        // The new bytes must read back as a preset of uid before the writer touches path, so an
        // unusable result never replaces an existing file.
        if (checkID(bytes, uid) != 1)
            return false;
        if (safefile::writeFileAtomically(path, bytes, error_))
            return true;
        // The writer's text names the file; the caller shows errno's when set.
        return false;
    } catch (...) {
        return false;
    }
}

bool MyQpxPresetFile::load(const char* path, const FUID& uid)
{
    errno = 0;
    error_.clear();
    if (!path || !component_)
        return false;
    std::string bytes;
    if (!read(path, bytes, error_))
        return false;
    // The overload clears errno and error_ again, which loses nothing because the read succeeded.
    return load(bytes, uid);
}

bool MyQpxPresetFile::load(const std::string& bytes, const FUID& uid)
{
    errno = 0;
    error_.clear();
    if (!component_)
        return false;
    try {
        IPtr<Ostrel::Qpx::MemoryStream> stream = bytesStream(bytes);
        return PresetFile::loadPreset(stream, uid, component_);
    } catch (...) {
        return false;
    }
}
