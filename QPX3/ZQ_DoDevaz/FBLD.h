// Spot-data collection: the "zbd" files of the machine's spot-data folder
// (and its direct sub-folders), read whole at creation, sorted, and shown
// as a flat select list of the visible tree. The manager answers which
// entry is selected, which entry has a name, and which entry matches the
// spot data the parameter memory holds for the channel.
//
// Threads: created and used on the thread that creates the storage and
// drives the editor. No lock.
#pragma once

#include <string>
#include <vector>

class YChannel_StripStorage;

enum { kFBLD_NameSize = 256 };

// Byte-wise comparison that lower-cases ASCII letters; bytes compare as
// signed 8-bit numbers, so non-ASCII UTF-8 sorts before ASCII. -1, 0, 1.
int StrCmpIgnore(const char* a, const char* b);

class FBLD_Data {
public:
    typedef std::vector<FBLD_Data*> DataList;

    FBLD_Data();
    virtual ~FBLD_Data();

    virtual bool operator<(const FBLD_Data& other) const;
    virtual bool IsFolder() const;
    virtual bool IsFolderOpen() const;
    virtual void SetFolderOpen(bool open);
    virtual const char* GetName() const;
    virtual void GetUniqueID(unsigned char id[4]) const;
    virtual const unsigned char* GetDataBuffer() const;
    virtual unsigned long GetDataSize() const;
    virtual DataList& GetDataList();
    virtual void GetDataList(DataList& list) const;
    // Sets the name (cut to 255 bytes on a character boundary); the child
    // list to fill.
    virtual DataList& SetFolderName(const char* name);
    // Sets name and size and returns a new buffer of that size (null for 0).
    virtual unsigned char* SetFileData(const char* name, unsigned long size);

    static bool Small(const FBLD_Data* a, const FBLD_Data* b);
    static bool Compare(const FBLD_Data* a, const FBLD_Data* b);

private:
    FBLD_Data(const FBLD_Data&) = delete;
    FBLD_Data& operator=(const FBLD_Data&) = delete;

    char name[kFBLD_NameSize];
    unsigned char* data;
    unsigned long size;
    bool folderOpen;
    DataList children;
};

class FBLD_Select {
public:
    FBLD_Select(FBLD_Data* data, long layer) : data(data), layer(layer) {}
    FBLD_Data* GetData() const { return data; }
    long GetLayerNo() const { return layer; }

private:
    FBLD_Data* data;
    long layer;
};

// The platform's part of the scan.
class FBLD_CollectionImp {
public:
    virtual ~FBLD_CollectionImp() {}
    virtual void Collection(FBLD_Data::DataList& list) = 0;
};

// Scans the spot-data folder "Korvane/FBLD" under $XDG_DATA_HOME (default
// ~/.local/share), else under the first $XDG_DATA_DIRS entry that has it
// (default /usr/local/share:/usr/share). Nothing is created.
class FBLD_MacCollectionImp : public FBLD_CollectionImp {
public:
    void Collection(FBLD_Data::DataList& list) override;
};

// Walks one folder.
// What one scan may read. Every instance of the channel strip holds its
// own copy of the collection, so a folder crowded with files (or with large
// ones) must not grow each instance without end: past either cap the rest
// are skipped and the scan says so once on stderr. A spot block is 512
// bytes, so the caps leave room for thousands of real ones.
struct FbldScanBudget {
    enum { kMaxFiles = 4096 };
    enum { kMaxTotalBytes = 8 << 20 };
    unsigned long files = 0;
    unsigned long bytes = 0;
    unsigned long skipped = 0;
    // True when a file of size bytes still fits; counts it.
    bool take(unsigned long size);
};

class FbldCollectionEngine {
public:
    explicit FbldCollectionEngine(const std::string& folder, FbldScanBudget* budget = nullptr)
        : folder(folder), budget(budget)
    {
    }
    // The spot-data folder; empty when there is none.
    static std::string GetFbldFolder();
    void Collection(FBLD_Data::DataList& list, int depth);

private:
    void AnalzeFolder(FBLD_Data::DataList& list, const std::string& path, const char* name, int depth);
    void AnalyzeFile(FBLD_Data::DataList& list, const std::string& path, const char* name);
    std::string folder;
    FbldScanBudget* budget;
};

// Reads one file whole; any error or short read leaves it unread.
class FbldFileReader {
public:
    // Files larger than this are not spot data and are not read.
    enum { kMaxSize = 1 << 20 };
    // Opens regular files only: a FIFO or device never blocks the scan.
    explicit FbldFileReader(const std::string& path);
    ~FbldFileReader();
    bool IsOpen() const { return fd >= 0; }
    long GetSize() const;
    // Reads size bytes from the start; false unless all came.
    bool Read(unsigned char* buffer, unsigned long size) const;

private:
    FbldFileReader(const FbldFileReader&) = delete;
    FbldFileReader& operator=(const FbldFileReader&) = delete;
    int fd;
};

class FBLD_Collection {
public:
    virtual ~FBLD_Collection() {}
    virtual void Collection(FBLD_Data::DataList& list);
};

class FBLD_Manager {
public:
    typedef std::vector<FBLD_Select*> SelectList;

    explicit FBLD_Manager(YChannel_StripStorage* storage);
    virtual ~FBLD_Manager();

    virtual void Collection();
    virtual const SelectList& GetSelectList() const;
    virtual FBLD_Data* GetSelectData() const;
    virtual void SetSelectData(FBLD_Data* data);
    // The file that matches the parameter memory's spot-data name and unique
    // id on the storage's channel; null when none or without a storage.
    virtual FBLD_Data* ChangeSelectData();
    virtual void MakeSelectList();
    virtual void AllFolderClose();
    // First file of exactly that name, depth-first in listing order.
    virtual FBLD_Data* SearchData(const char* name) const;
    virtual long SendMorphData(const char* name, const unsigned char* block, unsigned long size);
    virtual void ClearDataList();
    virtual void ClearSelectList();
    // The first file whose whole name is name[0..length) and whose unique id
    // is id; depth-first in listing order.
    virtual FBLD_Data* ChangeSelectData(const char* name, unsigned long length, const unsigned char id[4],
                                        const FBLD_Data::DataList& list) const;
    virtual void MakeSelectList(long layer, const FBLD_Data::DataList& list);
    virtual void AllFolderClose(const FBLD_Data::DataList& list);

    // Scans the given list source instead of the platform's folder (tests).
    void Collection(FBLD_CollectionImp& source);
    const FBLD_Data::DataList& GetDataList() const { return dataList; }

private:
    FBLD_Manager(const FBLD_Manager&) = delete;
    FBLD_Manager& operator=(const FBLD_Manager&) = delete;
    FBLD_Data* SearchData(const char* name, const FBLD_Data::DataList& list) const;

    YChannel_StripStorage* storage;
    FBLD_Data::DataList dataList;
    SelectList selectList;
    FBLD_Data* selected;
};
