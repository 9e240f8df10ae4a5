// Files, file specs and libraries: thin fronts over platform back-ends,
// which the platform build creates through the three static factories.
// Paths are UTF-8 of at most 1024 bytes. UI thread only (the panels are
// modal).
#pragma once

#include "framework/model/YStream.h"

class YGuiEditor;
class YEffect;

enum { kQRP_MaxPathLength = 1024 };

enum QRP_FileFrom {
    kQRP_FileFrom_Begin = 0,
    kQRP_FileFrom_Current = 1,
    kQRP_FileFrom_End = 2,
};

// Open modes of YFile::Open.
enum {
    kQRP_FileMode_Read = 1,      // "rb"
    kQRP_FileMode_Write = 2,     // "wb"
    kQRP_FileMode_ReadWrite = 3, // "w+b"
    kQRP_FileMode_Append = 4,    // "ab"
};

enum { kQRP_FileDialogTextSize = 1032 };

struct QRP_FileDialogFilter {
    char text[kQRP_FileDialogTextSize]; // description; the panels do not read it
    const char** extensions;            // null-terminated, without the dot
};

struct QRP_FileDialogInfo {
    char text[kQRP_FileDialogTextSize]; // title; the panels do not read it
    const QRP_FileDialogFilter* filters;
    long numFilters;
};

class YFileSpecImp {
public:
    virtual ~YFileSpecImp() {}
    virtual void SetFileName(const char* name) = 0;
    virtual void GetFileName(char* text, long length) const = 0;
    virtual void SetFullPath(const char* path) = 0;
    virtual void GetFullPath(char* text, long length) const = 0;
    virtual void GetParentDirPath(char* text, long length) const = 0;
    virtual bool IsValid() = 0;
    virtual void Copy(YFileSpecImp* other) = 0;
    virtual void Clear() = 0;
    virtual long GetFileInfoSize() = 0;
    virtual bool GetFileInfo(void* data, long size) = 0;
    virtual bool SetFileInfo(const void* data, long size) = 0;
};

class YFileImp {
public:
    virtual ~YFileImp() {}
    virtual bool Open(YFileSpecImp* spec, long mode) = 0;
    virtual bool Close() = 0;
    virtual bool IsOpen() = 0;
    virtual long ReadFile(void* buffer, long length) = 0;
    virtual long WriteFile(const void* data, long length) = 0;
    virtual long SetFilePointer(long offset, QRP_FileFrom from) = 0;
    virtual long GetFilePointer() = 0;
    virtual long GetFileSize() = 0;
};

class YLibraryImp {
public:
    virtual ~YLibraryImp() {}
    virtual bool Load(YFileSpecImp* spec) = 0;
    virtual bool Free() = 0;
    virtual bool IsLoad() = 0;
    virtual void* GetProcAddress(const char* name) = 0;
};

// The file panels. One provider serves the process; hosts install a real
// one, tests a scripted one. Without a provider every panel is cancelled.
class YFileDialogProvider {
public:
    virtual ~YFileDialogProvider() {}
    // [main thread] Runs the panel modally; on confirmation stores the chosen
    // path (UTF-8) and answers true. types empty: any file.
    virtual bool RunOpenPanel(const char* directory, const char* file, const char* const* types, long numTypes,
                              char* chosen, long chosenLength) = 0;
    virtual bool RunSavePanel(const char* directory, const char* const* types, long numTypes, char* chosen,
                              long chosenLength) = 0;
};

class YFileSpec {
public:
    YFileSpec();
    virtual ~YFileSpec();

    virtual void SetFileName(const char* name);
    virtual void GetFileName(char* text, long length) const;
    virtual void SetFullPath(const char* path);
    virtual void GetFullPath(char* text, long length) const;
    virtual void GetParentDirPath(char* text, long length) const;
    virtual void GetExtension(char* text, long length);
    virtual bool IsValid();
    virtual void Copy(YFileSpec* other);
    virtual void Clear();
    virtual long GetFileInfoSize();
    virtual bool GetFileInfo(void* data, long size);
    virtual bool SetFileInfo(const void* data, long size);
    virtual void SetFileSpecImp(YFileSpecImp* imp);
    virtual YFileSpecImp* GetFileSpecImp();

    static bool OpenDialog(YGuiEditor* editor, YFileSpec* spec, const QRP_FileDialogInfo& info);
    static bool SaveDialog(YGuiEditor* editor, YFileSpec* spec, const QRP_FileDialogInfo& info);
    // Answers whether the folder (file) exists at the result's path afterwards.
    static bool CreateFolderSpec(YFileSpec* parent, YFileSpec* result, const char* name, bool create);
    static bool CreateFileSpec(YFileSpec* parent, YFileSpec* result, const char* name, bool create);
    static bool FindPluginFolder(YEffect* effect, YFileSpec* spec);
    static bool FindQrpSupportFolder(YFileSpec* spec);

    // Platform factory: a new back-end each call.
    static YFileSpecImp* CreateFileSpecImp();

    // Installs the panel provider (not owned); null removes it.
    static void SetFileDialogProvider(YFileDialogProvider* provider);
    static YFileDialogProvider* GetFileDialogProvider();

private:
    YFileSpec(const YFileSpec&) = delete;
    YFileSpec& operator=(const YFileSpec&) = delete;
    YFileSpecImp* imp;
};

class YFile {
public:
    YFile();
    virtual ~YFile();

    // Any mode other than 1..4 opens nothing; an open file is closed first.
    virtual bool Open(YFileSpec* spec, long mode);
    virtual bool Close();
    virtual bool IsOpen();
    // Whole-block transfers: 1 when all length bytes moved, else 0.
    virtual long ReadFile(void* buffer, long length);
    virtual long WriteFile(const void* data, long length);
    virtual long SetFilePointer(long offset, QRP_FileFrom from);
    virtual long GetFilePointer();
    virtual long GetFileSize();
    virtual void SetFileImp(YFileImp* imp);
    virtual YFileImp* GetFileImp();

    // Platform factory: a new back-end each call.
    static YFileImp* CreateFileImp();

private:
    YFile(const YFile&) = delete;
    YFile& operator=(const YFile&) = delete;
    YFileImp* imp;
};

// A file as a stream. Read and Write answer the file's block counts (1/0).
class YFileStream : public YFile, public YStream {
public:
    YFileStream() {}
    virtual long Read(void* buffer, long length) override { return ReadFile(buffer, length); }
    virtual long Write(const void* data, long length) override { return WriteFile(data, length); }
    virtual long SetMarker(long offset, QRP_StreamFrom from) override
    {
        return SetFilePointer(offset, QRP_FileFrom(from));
    }
    virtual long GetMarker() override { return GetFilePointer(); }
    virtual long GetLength() override { return GetFileSize(); }
};

class YLibrary {
public:
    YLibrary();
    virtual ~YLibrary();

    virtual bool Load(YFileSpec* spec);
    virtual bool Free();
    virtual bool IsLoad();
    virtual void* GetProcAddress(const char* name);
    virtual void SetLibraryImp(YLibraryImp* imp);
    virtual YLibraryImp* GetLibraryImp();

    // Platform factory: a new back-end each call.
    static YLibraryImp* CreateLibraryImp();

private:
    YLibrary(const YLibrary&) = delete;
    YLibrary& operator=(const YLibrary&) = delete;
    YLibraryImp* imp;
};
