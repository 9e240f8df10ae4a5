// Preset files of the Stavio host: paths, the file system the extensions
// read and write them through, and the preset browser a pane shows. Paths
// are UTF-8 texts relative to the host's user data folder
// ($XDG_DATA_HOME/Stavio); the file system refuses any path that leaves it.
#pragma once

#include "sdk/base/objects/fvariant.h"
#include "sdk/base/streams/ibstream.h"

namespace Ostrel {

DECLARE_CLASS_IID(IPath, 0xB5A5141B, 0x16604FDC, 0xAF1A41E4, 0x7F5E0360)
DECLARE_CLASS_IID(IFileSystem, 0xE31EC9DA, 0x256F4762, 0xBB4F1898, 0x19EE9F43)

// A path of the host (a new, empty one from the host classes).
// [main thread] all methods.
class IPath : public FUnknown {
public:
    virtual const char8* getText() = 0;                 // 3, never null
    virtual ResultCode setText(const char8* text) = 0;  // 4, null empties it
    virtual const char8* getFileName() = 0;             // 5, the last part, never null
    // 6..13 are not offered to extensions; they answer notImplemented.
    virtual ResultCode reserved6() = 0;
    virtual ResultCode reserved7() = 0;
    virtual ResultCode reserved8() = 0;
    virtual ResultCode reserved9() = 0;
    virtual ResultCode reserved10() = 0;
    virtual ResultCode reserved11() = 0;
    virtual ResultCode reserved12() = 0;
    virtual ResultCode reserved13() = 0;
    virtual ResultCode clone(IPath** copy) = 0;  // 14: a new path with the same text
    QPX_INTERFACE_IID(IPath)
};

// Modes of IFileSystem's streams.
enum FileMode : int32 {
    kFileRead = 1,
    kFileWrite = 2,
};

// [main thread] all methods. Streams over real files.
class IFileSystem : public FUnknown {
public:
    // 3: a new file (or one replacing the file there) for writing (mode
    // kFileWrite); what is written reaches the file only at closeStream, whole.
    virtual ResultCode createStream(IPath* path, int32 mode, IBStream** stream) = 0;
    // 4: an existing file for reading (mode kFileRead); 0 when opened.
    virtual ResultCode openStream(IPath* path, int32 mode, IBStream** stream) = 0;
    // 5: closes a stream of this file system; a written file replaces the old
    // one now, and only when every write went through (else 1, old file kept).
    // The caller still releases its reference.
    virtual ResultCode closeStream(IBStream* stream) = 0;
    // 6: drops what a write stream holds; the old file stays as it was.
    virtual ResultCode discardStream(IBStream* stream) = 0;
    QPX_INTERFACE_IID(IFileSystem)
};

namespace StMedia {

DECLARE_CLASS_IID(IAttributes, 0xFEA235FD, 0xBB1642AD, 0xB2A16E07, 0x72652925)
DECLARE_CLASS_IID(IMediaSelectClient, 0x2F5D49B7, 0x0A1C4FAD, 0xA29ED0F8, 0x663F7E26)
DECLARE_CLASS_IID(IMediaCreateClient, 0x41AB7880, 0x5FF643AE, 0xA9F19567, 0x5075025C)
DECLARE_CLASS_IID(IMediaPresetCtrl, 0xEF836300, 0x7AAD4D06, 0x82EF6878, 0x7B264E1E)

// Flags of IAttributes::setAttribute.
enum AttributeFlags : int32 {
    kAttributeCopy = 2,  // the list keeps its own copy of a text
};

// Attributes of a preset being created: its kind, plug-in and vendor.
// [main thread] all methods.
class IAttributes : public FUnknown {
public:
    virtual int32 countAttributes() = 0;  // 3
    // 4: 0 when found; texts stay owned by the list.
    virtual ResultCode getAttribute(const char8* name, FVariant& value) = 0;
    virtual ResultCode setAttribute(const char8* name, const FVariant& value, int32 flags) = 0;  // 5
    QPX_INTERFACE_IID(IAttributes)
};

// [main thread] all methods. Implemented by extensions: what the browser
// loads presets into.
class IMediaSelectClient : public FUnknown {
public:
    virtual IPath* getCurrentPath() = 0;  // 3: a new reference, or null
    // 4: called before the first pick of a browsing session; the client keeps
    // its state for reset.
    virtual ResultCode beforeSelect() = 0;
    virtual ResultCode apply(IPath* path) = 0;  // 5: loads the preset; 0 when loaded
    virtual ResultCode reset() = 0;             // 6: back to the state kept at beforeSelect
    QPX_INTERFACE_IID(IMediaSelectClient)
};

// Implemented by extensions: writes a new preset.
// [main thread] all methods.
class IMediaCreateClient : public FUnknown {
public:
    virtual ResultCode create(IPath* path, IAttributes* attributes) = 0;  // 3: 0 when written
    QPX_INTERFACE_IID(IMediaCreateClient)
};

// The host's preset browser of one pane (a new one from the host classes).
// It lists the preset files of its location, applies a picked one through the
// select client and has the create client write a new one. The clients are
// lent, not counted: their owner clears them before it goes.
// [main thread] all methods.
class IMediaPresetCtrl : public FUnknown {
public:
    // 3: the browser's view for "presets"; 1 for any other name.
    virtual ResultCode createView(const char8* name, void* rect, FUnknown** view) = 0;
    virtual ResultCode setCreateClient(IMediaCreateClient* client) = 0;  // 4
    virtual ResultCode setSelectClient(IMediaSelectClient* client) = 0;  // 5
    virtual ResultCode setPresetLocation(const char16* location) = 0;    // 6: folder relative to the data folder
    virtual ResultCode setIdentityKey(const char8* key) = 0;             // 7
    QPX_INTERFACE_IID(IMediaPresetCtrl)
};

} // namespace StMedia
} // namespace Ostrel
