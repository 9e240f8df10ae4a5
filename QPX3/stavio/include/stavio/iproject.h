// Projects of the Stavio host: the project list and current project,
// notifications, dirty flags and the per-project object attributes that are
// saved in the project file.
#pragma once

#include "sdk/base/objects/iattributes.h"

namespace Ostrel {

DECLARE_CLASS_IID(IProjectInformation, 0x3D7C2813, 0x8ABF4AAE, 0xA23A11BF, 0x37214C36)
DECLARE_CLASS_IID(IProject, 0x5354D6AC, 0xC0D44532, 0xB1BDA33E, 0x229B9F3D)
DECLARE_CLASS_IID(IProject2, 0x61BEC62C, 0x5BAB4C38, 0xB841F904, 0x90872FD7)
DECLARE_CLASS_IID(IProjectObject, 0xBB183AE8, 0x422A4CBD, 0xAB47E63C, 0x70945459)
DECLARE_CLASS_IID(IProjectNotification, 0x1E93C331, 0xCED64A3F, 0xBD2112B7, 0x6E0B6892)
DECLARE_CLASS_IID(IProjectNotification2, 0x2766269E, 0x7B754445, 0x8803ADAD, 0x63CE2FF8)
DECLARE_CLASS_IID(IProjectStorageNotification, 0x3735D1FD, 0xDD124792, 0xB5B46A99, 0x96F33586)
DECLARE_CLASS_IID(IAttributes2, 0x612B14FA, 0x22DD4553, 0x80124C07, 0xC3CC2041)

class IProject;

// [main thread] all methods. Implemented by extensions.
// Order of calls when a project is opened: projectAdded,
// beforeProjectActivation, projectActivated; when another one becomes
// current, projectDeactivated of the old one first; when it is closed:
// canProjectClose, projectDeactivated (when current), projectRemoved.
class IProjectNotification : public FUnknown {
public:
    virtual void projectActivated(IProject* project) = 0;         // 3
    virtual void projectDeactivated(IProject* project) = 0;       // 4
    virtual void projectAdded(IProject* project) = 0;             // 5
    virtual void projectRemoved(IProject* project) = 0;           // 6
    virtual ResultCode canProjectClose(IProject* project) = 0;    // 7, 0 = yes
    QPX_INTERFACE_IID(IProjectNotification)
};

// [main thread] all methods.
class IProjectNotification2 : public IProjectNotification {
public:
    virtual void beforeProjectActivation(IProject* project) = 0;  // 8
    QPX_INTERFACE_IID(IProjectNotification2)
};

// Implemented by extensions: called before the project file is written.
// [main thread] all methods.
class IProjectStorageNotification : public FUnknown {
public:
    virtual void beforeProjectSaved(IProject* project) = 0;  // 3
    QPX_INTERFACE_IID(IProjectStorageNotification)
};

// [main thread] all methods.
class IProjectInformation : public FUnknown {
public:
    virtual int32 countProjects() = 0;            // 3
    virtual IProject* getProject(int32 index) = 0;  // 4, borrowed
    virtual IProject* getCurrentProject() = 0;      // 5, borrowed; null when none
    virtual ResultCode addProjectNotification(IProjectNotification* n) = 0;     // 6
    virtual ResultCode removeProjectNotification(IProjectNotification* n) = 0;  // 7
    QPX_INTERFACE_IID(IProjectInformation)
};

// [main thread] all methods.
class IProject : public FUnknown {
public:
    virtual const char16* getTitle() = 0;   // 3
    virtual const char8* getPath() = 0;     // 4, file of the project; empty when never saved
    virtual bool isActive() = 0;            // 5
    virtual ResultCode save() = 0;          // 6
    virtual ResultCode saveAs(const char8* path) = 0;  // 7
    virtual int32 getSampleRate() = 0;      // 8
    virtual int32 countTracks() = 0;        // 9
    // 10: 0 for a new project, non-zero for one read from a file.
    virtual int32 isLoadedFromFile() = 0;
    // 11..18 are not offered to extensions; they answer notImplemented.
    virtual ResultCode reserved11() = 0;
    virtual ResultCode reserved12() = 0;
    virtual ResultCode reserved13() = 0;
    virtual ResultCode reserved14() = 0;
    virtual ResultCode reserved15() = 0;
    virtual ResultCode reserved16() = 0;
    virtual ResultCode reserved17() = 0;
    virtual ResultCode reserved18() = 0;
    virtual ResultCode addStorageNotification(IProjectStorageNotification* n) = 0;     // 19
    virtual ResultCode removeStorageNotification(IProjectStorageNotification* n) = 0;  // 20
    QPX_INTERFACE_IID(IProject)
};

// [main thread] all methods.
class IProject2 : public IProject {
public:
    virtual bool isDirty() = 0;                   // 21
    virtual ResultCode setDirty(bool dirty) = 0;  // 22
    QPX_INTERFACE_IID(IProject2)
};

// Attributes an extension keeps in a project (saved in the project file).
// Values: integers, floats, 8- and 16-bit texts, and objects that are host
// attribute lists (IAttributes, stored with their entries).
// [main thread] all methods.
class IProjectObject : public FUnknown {
public:
    // 3: flags bit 0 marks the project dirty.
    virtual ResultCode setProjectAttribute(const char8* key, const FVariant& value, int32 flags) = 0;
    // 4: 1 when missing; an object is handed out with a reference the variant owns.
    virtual ResultCode getProjectAttribute(const char8* key, FVariant& value) = 0;
    virtual ResultCode removeProjectAttribute(const char8* key) = 0;  // 5
    QPX_INTERFACE_IID(IProjectObject)
};

// The host's attribute list with binary entries read back.
// [main thread] all methods.
class IAttributes2 : public IAttributes {
public:
    // 8: copies at most size bytes of a binary entry; bytes gets its full size.
    virtual ResultCode getBinaryData(IAttrID attrID, void* data, uint32 size, uint32* bytes) = 0;
    virtual int32 countAttributes() = 0;            // 9
    virtual IAttrID getAttributeKey(int32 index) = 0;  // 10, null outside
    // A key a file holds more than once has an entry for each: get, set and
    // getBinaryData reach its first; these reach any entry by its place.
    virtual ResultCode getAt(int32 index, FVariant& data) = 0;  // 11: resultFalse for a binary entry
    virtual ResultCode getBinaryDataAt(int32 index, void* data, uint32 size, uint32* bytes) = 0;  // 12
    // 13, 14: a new entry after the others, also when the key is held.
    virtual ResultCode add(IAttrID attrID, const FVariant& data) = 0;
    virtual ResultCode addBinaryData(IAttrID attrID, void* data, uint32 bytes) = 0;
    QPX_INTERFACE_IID(IAttributes2)
};

} // namespace Ostrel
