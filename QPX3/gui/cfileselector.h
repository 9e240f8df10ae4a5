// File types and the file selector (open a file, save a file, choose a
// folder), run modally or as a sheet on the frame's window.
#pragma once

#include "gui/cbaseobject.h"

#include <list>
#include <vector>

namespace QPXGUI {

class CFrame;

// [main thread] all methods.
class CFileExtension : public CBaseObject {
public:
    CFileExtension(const char* description, const char* extension, const char* mimeType = nullptr,
                   int32_t macType = 0);
    // Copies the three strings, so each object frees its own; the base is constructed anew instead
    // of copied.
    CFileExtension(const CFileExtension& ext);
    CFileExtension& operator=(const CFileExtension&) = delete;
    ~CFileExtension() override;

    const char* getDescription() const { return description; }
    const char* getExtension() const { return extension; }
    const char* getMimeType() const { return mimeType; }
    int32_t getMacType() const { return macType; }
    // Looser than full equality: types differing in description, or even in extension, can still
    // compare equal.
    bool operator==(const CFileExtension& ext) const;

private:
    char* description = nullptr;
    char* extension = nullptr;
    char* mimeType = nullptr;
    int32_t macType = 0;
};

// [main thread] all methods.
class CNewFileSelector : public CBaseObject {
public:
    // Decides which panel is built and how many paths are taken over from it.
    enum Style { kSelectFile = 0, kSelectSaveFile = 1, kSelectDirectory = 2 };

    // Returns a new object that the caller owns and releases with forget.
    static CNewFileSelector* create(CFrame* frame = nullptr, Style style = kSelectFile);
    ~CNewFileSelector() override;

    // Returns false without a delegate; otherwise the end is announced with kSelectEndMessage.
    bool run(CBaseObject* delegate);
    void cancel() { cancelInternal(); }
    bool runModal() { return runModalInternal(); }

    void setTitle(const char* title);
    void setInitialDirectory(const char* path);
    void setDefaultSaveName(const char* name);
    void setDefaultExtension(const CFileExtension& extension);
    // Read when the panel is built, so it must be set before running.
    void setAllowMultiFileSelection(bool state) { allowMultiFileSelection = state; }
    void addFileExtension(const CFileExtension& extension);

    long getNumSelectedFiles() const { return long(result.size()); }
    // The pointer is valid as long as the selector lives.
    const char* getSelectedFile(unsigned long index) const;

    const char* getTitle() const { return title; }
    const char* getInitialDirectory() const { return initialPath; }
    const char* getDefaultSaveName() const { return defaultSaveName; }
    // Null until a default has been set.
    const CFileExtension* getDefaultExtension() const { return defaultExtension; }
    bool getAllowMultiFileSelection() const { return allowMultiFileSelection; }
    const std::list<CFileExtension>& getExtensions() const { return extensions; }

    static const CFileExtension& getAllFilesExtension();
    static const char* kSelectEndMessage;

protected:
    explicit CNewFileSelector(CFrame* frame = nullptr);
    virtual bool runInternal(CBaseObject* delegate) = 0;
    virtual void cancelInternal() = 0;
    virtual bool runModalInternal() = 0;

    // Not referenced here, so the frame has to be alive whenever a run starts.
    CFrame* frame;
    char* title = nullptr;
    char* initialPath = nullptr;
    char* defaultSaveName = nullptr;
    // Points to an element of extensions and is not owned.
    const CFileExtension* defaultExtension = nullptr;
    bool allowMultiFileSelection = false;
    // A list because its elements keep their addresses when more are added, which defaultExtension
    // depends on; a vector could move them.
    std::list<CFileExtension> extensions;
    // Owned copies, freed in the destructor.
    std::vector<char*> result;
};

} // namespace QPXGUI
