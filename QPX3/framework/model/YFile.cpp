/*
 * Forwards file, file path and library calls to platform back-end objects, and runs the open and
 * save panels through one process-wide provider. Each front object gets its back-end from a static
 * factory when constructed, owns it, and deletes it on destruction or replacement. A front whose
 * back-end is null stays usable: its calls do nothing or answer a fixed value. The panels take
 * their starting place from a spec, gather the allowed extensions from the filters, and write the
 * confirmed path back into that same spec.
 */
#include "framework/model/YFile.h"

#include "framework/model/QRP_Text.h"

#include <cstring>
#include <vector>

// ---- YFile ----

YFile::YFile() : imp(CreateFileImp()) {}

YFile::~YFile()
{
    delete imp;
}

// A null spec is handed on as a null back-end pointer, so the back-end has to cope with it.
bool YFile::Open(YFileSpec* spec, long mode)
{
    if (!imp)
        return false;
    return imp->Open(spec ? spec->GetFileSpecImp() : nullptr, mode);
}

// With no back-end nothing can be open, so closing counts as done and the answer is true;
// YLibrary::Free answers false in the same situation.
bool YFile::Close()
{
    return imp ? imp->Close() : true;
}

bool YFile::IsOpen()
{
    return imp ? imp->IsOpen() : false;
}

// Without a back-end the answer is 0, which a caller cannot tell from a transfer that failed.
long YFile::ReadFile(void* buffer, long length)
{
    return imp ? imp->ReadFile(buffer, length) : 0;
}

long YFile::WriteFile(const void* data, long length)
{
    return imp ? imp->WriteFile(data, length) : 0;
}

long YFile::SetFilePointer(long offset, QRP_FileFrom from)
{
    return imp ? imp->SetFilePointer(offset, from) : 0;
}

long YFile::GetFilePointer()
{
    return imp ? imp->GetFilePointer() : 0;
}

long YFile::GetFileSize()
{
    return imp ? imp->GetFileSize() : 0;
}

// Takes ownership of newImp, which may be null. Any pointer obtained earlier from GetFileImp
// dangles afterwards, because the old back-end is deleted here.
void YFile::SetFileImp(YFileImp* newImp)
{
    // Setting the current back-end again must do nothing; otherwise it would be deleted and then
    // kept as a dangling pointer.
    if (newImp == imp)
        return;
    delete imp;
    imp = newImp;
}

// The pointer stays owned by this object and lasts only until SetFileImp replaces it or the object
// is destroyed.
YFileImp* YFile::GetFileImp()
{
    return imp;
}

// ---- YFileSpec ----

YFileSpec::YFileSpec() : imp(CreateFileSpecImp()) {}

YFileSpec::~YFileSpec()
{
    delete imp;
}

void YFileSpec::SetFileName(const char* name)
{
    if (imp)
        imp->SetFileName(name);
}

// Without a back-end the caller's buffer is left untouched, not emptied, so it should hold a valid
// string beforehand. The two path getters below behave the same way.
void YFileSpec::GetFileName(char* text, long length) const
{
    if (imp)
        imp->GetFileName(text, length);
}

void YFileSpec::SetFullPath(const char* path)
{
    if (imp)
        imp->SetFullPath(path);
}

void YFileSpec::GetFullPath(char* text, long length) const
{
    if (imp)
        imp->GetFullPath(text, length);
}

void YFileSpec::GetParentDirPath(char* text, long length) const
{
    if (imp)
        imp->GetParentDirPath(text, length);
}

void YFileSpec::GetExtension(char* text, long length)
{
    if (!text || length < 1)
        return;
    // Emptied first, so the early return below still leaves the caller with a valid empty string.
    text[0] = 0;
    char name[kQRP_MaxPathLength + 1];
    QRP_GetText(name, [&](char* t, long n) { GetFileName(t, n); });
    const char* dot = std::strrchr(name, '.');
    // A leading dot or a trailing dot gives no extension: "kick.wav" yields "wav" and "a.tar.gz"
    // yields "gz", while ".wav" and "kick." yield an empty string.
    if (!dot || dot == name || dot[1] == 0)
        return;
    QRP_CopyText(text, length, dot + 1);
}

bool YFileSpec::IsValid()
{
    return imp ? imp->IsValid() : false;
}

// Passes the other spec's back-end to this one's Copy, so each spec keeps its own back-end object.
// A null other changes nothing.
void YFileSpec::Copy(YFileSpec* other)
{
    if (imp && other)
        imp->Copy(other->GetFileSpecImp());
}

void YFileSpec::Clear()
{
    if (imp)
        imp->Clear();
}

long YFileSpec::GetFileInfoSize()
{
    return imp ? imp->GetFileInfoSize() : 0;
}

bool YFileSpec::GetFileInfo(void* data, long size)
{
    return imp ? imp->GetFileInfo(data, size) : false;
}

bool YFileSpec::SetFileInfo(const void* data, long size)
{
    return imp ? imp->SetFileInfo(data, size) : false;
}

// Same ownership rule as YFile::SetFileImp: the old back-end is deleted and the new one belongs to
// this spec.
void YFileSpec::SetFileSpecImp(YFileSpecImp* newImp)
{
    if (newImp == imp)
        return;
    delete imp;
    imp = newImp;
}

YFileSpecImp* YFileSpec::GetFileSpecImp()
{
    return imp;
}

namespace {

// Never deleted here, so whoever installs a provider must remove or replace it before destroying
// it.
YFileDialogProvider* gFileDialogProvider = nullptr;

// Every extension of every filter, in order; empty for no restriction.
std::vector<const char*> AllowedTypes(const QRP_FileDialogInfo& info)
{
    // Holds borrowed pointers into the filters, so the list may be used only while info's arrays
    // are alive. Filters {wav, aif} and {mid} give wav, aif, mid.
    std::vector<const char*> types;
    if (info.numFilters <= 0 || !info.filters)
        return types;
    for (long f = 0; f < info.numFilters; ++f) {
        const char** extensions = info.filters[f].extensions;
        // A filter without a list adds nothing; if no filter has one, the result is empty and the
        // panel accepts any file.
        if (!extensions)
            continue;
        for (const char** e = extensions; *e; ++e)
            types.push_back(*e);
    }
    return types;
}

} // namespace

void YFileSpec::SetFileDialogProvider(YFileDialogProvider* provider)
{
    gFileDialogProvider = provider;
}

YFileDialogProvider* YFileSpec::GetFileDialogProvider()
{
    return gFileDialogProvider;
}

bool YFileSpec::OpenDialog(YGuiEditor*, YFileSpec* spec, const QRP_FileDialogInfo& info)
{
    // Without a spec there is nowhere to put the result, and without a provider the panel counts
    // as cancelled.
    if (!spec || !gFileDialogProvider)
        return false;
    char directory[kQRP_MaxPathLength + 1];
    char file[kQRP_MaxPathLength + 1];
    QRP_GetText(directory, [&](char* t, long n) { spec->GetParentDirPath(t, n); });
    QRP_GetText(file, [&](char* t, long n) { spec->GetFileName(t, n); });
    const std::vector<const char*> types = AllowedTypes(info);
    char chosen[kQRP_MaxPathLength + 1] = {};
    // Cancelling returns before the spec is touched, so it keeps its previous path.
    if (!gFileDialogProvider->RunOpenPanel(directory, file, types.data(), long(types.size()), chosen,
                                           kQRP_MaxPathLength))
        return false;
    // The buffer has one byte more than the length given to the provider, so the path is
    // terminated even if all 1024 bytes were filled.
    chosen[kQRP_MaxPathLength] = 0;
    spec->SetFullPath(chosen);
    return true;
}

// Works like OpenDialog, except that the provider receives only the starting directory and not the
// spec's current file name.
bool YFileSpec::SaveDialog(YGuiEditor*, YFileSpec* spec, const QRP_FileDialogInfo& info)
{
    if (!spec || !gFileDialogProvider)
        return false;
    char directory[kQRP_MaxPathLength + 1];
    QRP_GetText(directory, [&](char* t, long n) { spec->GetParentDirPath(t, n); });
    const std::vector<const char*> types = AllowedTypes(info);
    char chosen[kQRP_MaxPathLength + 1] = {};
    if (!gFileDialogProvider->RunSavePanel(directory, types.data(), long(types.size()), chosen,
                                           kQRP_MaxPathLength))
        return false;
    chosen[kQRP_MaxPathLength] = 0;
    spec->SetFullPath(chosen);
    return true;
}

bool YFileSpec::FindPluginFolder(YEffect*, YFileSpec*)
{
    return false;
}

bool YFileSpec::FindQrpSupportFolder(YFileSpec*)
{
    return false;
}

// ---- YLibrary ----

YLibrary::YLibrary() : imp(CreateLibraryImp()) {}

YLibrary::~YLibrary()
{
    delete imp;
}

bool YLibrary::Load(YFileSpec* spec)
{
    return imp ? imp->Load(spec ? spec->GetFileSpecImp() : nullptr) : false;
}

bool YLibrary::Free()
{
    return imp ? imp->Free() : false;
}

bool YLibrary::IsLoad()
{
    return imp ? imp->IsLoad() : false;
}

void* YLibrary::GetProcAddress(const char* name)
{
    return imp ? imp->GetProcAddress(name) : nullptr;
}

// Takes ownership of newImp and deletes the previous back-end, as the other two setters do.
void YLibrary::SetLibraryImp(YLibraryImp* newImp)
{
    if (newImp == imp)
        return;
    delete imp;
    imp = newImp;
}

YLibraryImp* YLibrary::GetLibraryImp()
{
    return imp;
}
