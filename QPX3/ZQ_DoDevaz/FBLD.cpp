/*
 * Scans a folder on disk for .zbd files, holds them as a tree of named nodes with their bytes, and
 * flattens that tree into a list of rows for display. FBLD_Manager owns both: its Collection
 * clears the old rows and nodes, lets a source object fill the tree through FbldCollectionEngine
 * and FbldFileReader, sorts the top level and builds the rows. One budget object is shared by the
 * nested engines of a scan, so its limits cover the whole tree. Node pointers handed out by the
 * lookups stay valid only until the next Collection or the manager's destruction.
 */
#include "FBLD.h"

#include "YChannel_StripStorage.h"

#include "framework/linux/files/YStringConv.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies at most 255 bytes, never splitting a UTF-8 sequence.
void copyName(char (&out)[kFBLD_NameSize], const char* name)
{
    size_t n = name ? std::strlen(name) : 0;
    if (n > kFBLD_NameSize - 1) {
        n = kFBLD_NameSize - 1;
        // Steps back while the first dropped byte is a continuation byte. If a three-byte
        // character starts at byte 254, n goes from 255 to 254 and the whole character is left
        // out.
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            --n;
    }
    if (n)
        std::memcpy(out, name, n);
    out[n] = 0;
}

// File names as stored: composed form (NFC). Bytes that are not UTF-8 stay.
std::string composed(const char* name)
{
    CStringToUniCharacters wide(name);
    // An empty, failed or overlong conversion falls back to the bytes as given, so a file is still
    // listed under its raw name.
    if (wide.GetLength() <= 0 || wide.GetLength() > UniCharactersToCString::kMaxLength)
        return name;
    UniCharactersToCString narrow(wide.GetUniCharacters(), static_cast<unsigned long>(wide.GetLength()));
    return narrow.GetCString() ? narrow.GetCString() : name;
}

bool isFolder(const std::string& path)
{
    // stat follows symbolic links, so a link to a directory counts as a folder.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void sortList(FBLD_Data::DataList& list)
{
    // The sort is stable: names that differ only in ASCII case compare equal and keep the order
    // they had.
    std::stable_sort(list.begin(), list.end(), FBLD_Data::Small);
}

}  // namespace

// Orders like strcmp but folds only A to Z; a string that is a prefix of the other comes first.
// Bytes from 0x80 up compare as negative signed values, so a name starting with an accented UTF-8
// letter sorts before one starting with "a".
int StrCmpIgnore(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (!*a)
            return *b ? -1 : 0;
        if (!*b)
            return 1;
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb)
            return static_cast<signed char>(ca) < static_cast<signed char>(cb) ? -1 : 1;
    }
}

// ---- FBLD_Data -----------------------------------------------------------------

FBLD_Data::FBLD_Data() : name{}, data(nullptr), size(0), folderOpen(false) {}

// A node owns its bytes and its children, so deleting a top-level node frees everything below it.
FBLD_Data::~FBLD_Data()
{
    delete[] data;
    for (FBLD_Data* child : children)
        delete child;
}

// Folders sort ahead of files; within each kind the name decides, ignoring ASCII case.
bool FBLD_Data::operator<(const FBLD_Data& other) const
{
    if (IsFolder() != other.IsFolder())
        return IsFolder();
    return StrCmpIgnore(name, other.name) < 0;
}

// A node counts as a folder when it holds no bytes, so a file node must never be given size 0.
bool FBLD_Data::IsFolder() const { return !data || size == 0; }
bool FBLD_Data::IsFolderOpen() const { return folderOpen; }
void FBLD_Data::SetFolderOpen(bool open) { folderOpen = open; }
const char* FBLD_Data::GetName() const { return name; }

// The id is bytes 16 to 19 of the file. With fewer than 20 bytes nothing is written, so the caller
// has to initialise id first.
void FBLD_Data::GetUniqueID(unsigned char id[4]) const
{
    if (data && size >= 20)
        std::memcpy(id, data + 16, 4);
}

const unsigned char* FBLD_Data::GetDataBuffer() const { return data; }
unsigned long FBLD_Data::GetDataSize() const { return size; }
FBLD_Data::DataList& FBLD_Data::GetDataList() { return children; }
// Copies only the pointers; the nodes still belong to this node and must not be deleted through
// the copy.
void FBLD_Data::GetDataList(DataList& list) const { list = children; }

FBLD_Data::DataList& FBLD_Data::SetFolderName(const char* n)
{
    copyName(name, n);
    return children;
}

// Replaces any earlier buffer and returns the new zero-filled one for the caller to fill. The node
// keeps ownership, and size 0 returns null.
unsigned char* FBLD_Data::SetFileData(const char* n, unsigned long s)
{
    copyName(name, n);
    delete[] data;
    data = s ? new unsigned char[s]() : nullptr;
    size = s;
    return data;
}

bool FBLD_Data::Small(const FBLD_Data* a, const FBLD_Data* b)
{
    return *a < *b;
}

bool FBLD_Data::Compare(const FBLD_Data* a, const FBLD_Data* b)
{
    return a && b && StrCmpIgnore(a->name, b->name) == 0;
}

// ---- scanning ------------------------------------------------------------------

std::string FbldCollectionEngine::GetFbldFolder()
{
    std::vector<std::string> roots;
    const char* home = std::getenv("XDG_DATA_HOME");
    // A relative or unset XDG_DATA_HOME is passed over in favour of HOME.
    if (home && home[0] == '/') {
        roots.push_back(home);
    } else if (const char* user = std::getenv("HOME")) {
        roots.push_back(std::string(user) + "/.local/share");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && dirs[0] ? dirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= list.size()) {
        // find returns npos for the last entry, which min turns into the list's length; start then
        // passes the end and the loop stops. From "/a::b:/c" only "/a" and "/c" are kept, since
        // empty and relative entries are dropped.
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string entry = list.substr(start, end - start);
        if (!entry.empty() && entry[0] == '/')
            roots.push_back(entry);
        start = end + 1;
    }
    // The first root that has the folder wins, the user's own before the system ones; contents of
    // several roots are not merged.
    for (const std::string& root : roots) {
        const std::string folder = root + "/Korvane/FBLD";
        if (isFolder(folder))
            return folder;
    }
    return std::string();
}

bool FbldScanBudget::take(unsigned long size)
{
    // Comparing with the remaining room instead of adding size to bytes avoids overflow; bytes
    // never exceeds the maximum, so the subtraction cannot wrap. A refused file is only counted,
    // and a smaller one may still fit later.
    if (files >= kMaxFiles || size > kMaxTotalBytes - bytes) {
        ++skipped;
        return false;
    }
    ++files;
    bytes += size;
    return true;
}

void FbldCollectionEngine::Collection(FBLD_Data::DataList& list, int depth)
{
    // The outermost call has no budget yet, so it creates one, runs itself again with it and
    // reports the skipped files once for the whole scan. The pointer is reset because own lives
    // only in this block.
    if (!budget) {
        FbldScanBudget own;
        budget = &own;
        Collection(list, depth);
        budget = nullptr;
        if (own.skipped)
            std::fprintf(stderr,
                         "spot data: %lu files in %s skipped; one scan reads at most %d files and %d MiB\n",
                         own.skipped, folder.c_str(), int(FbldScanBudget::kMaxFiles),
                         int(FbldScanBudget::kMaxTotalBytes >> 20));
        return;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, ".."))
            continue;
        // The path keeps the raw bytes of the directory entry, because the file system must find
        // that exact name; the composed form serves only as the node's name.
        const std::string path = folder + "/" + entry->d_name;
        const std::string name = composed(entry->d_name);
        if (isFolder(path))
            AnalzeFolder(list, path, name.c_str(), depth);
        else
            AnalyzeFile(list, path, name.c_str());
    }
    ::closedir(dir);
}

void FbldCollectionEngine::AnalzeFolder(FBLD_Data::DataList& list, const std::string& path, const char* name,
                                        int depth)
{
    // depth counts the folder levels still allowed. A scan started with 1 lists the top folders
    // and their files, but folders inside those arrive with 0 and are dropped, which also ends any
    // loop made by links.
    if (depth <= 0)
        return;
    FBLD_Data* node = new FBLD_Data;
    // The node is listed before its contents are scanned, so an empty or unreadable folder still
    // appears.
    list.push_back(node);
    FBLD_Data::DataList& children = node->SetFolderName(name);
    FbldCollectionEngine(path, budget).Collection(children, depth - 1);
}

void FbldCollectionEngine::AnalyzeFile(FBLD_Data::DataList& list, const std::string& path, const char* name)
{
    // The last dot splits the name, and case is ignored in the extension: "Warm.v2.ZBD" is
    // accepted and stored as "Warm.v2".
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return;
    std::string extension(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    if (extension != "zbd")
        return;
    FbldFileReader reader(path);
    if (!reader.IsOpen())
        return;
    const long size = reader.GetSize();
    // Empty files are refused here because a node without bytes would pass for a folder.
    if (size <= 0 || size > FbldFileReader::kMaxSize)
        return;
    // The budget is charged before the buffer is allocated, and a read that fails afterwards does
    // not give its share back.
    if (budget && !budget->take(static_cast<unsigned long>(size)))
        return;
    FBLD_Data* node = new FBLD_Data;
    const std::string base(name, size_t(dot - name));
    unsigned char* buffer = node->SetFileData(base.c_str(), static_cast<unsigned long>(size));
    // The node joins the list only after a complete read, so no partly filled file is ever
    // visible.
    if (!reader.Read(buffer, static_cast<unsigned long>(size))) {
        delete node;
        return;
    }
    list.push_back(node);
}

FbldFileReader::FbldFileReader(const std::string& path) : fd(-1)
{
    // The kind is checked before the open (a FIFO's open waits for a
    // writer) and again on what was opened, which may have been swapped in
    // between; O_NONBLOCK keeps that open from waiting too.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
}

FbldFileReader::~FbldFileReader()
{
    if (fd >= 0)
        ::close(fd);
}

long FbldFileReader::GetSize() const
{
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return long(st.st_size);
}

// Succeeds only when all size bytes arrive; pread may deliver fewer per call, hence the loop. A
// file that has shrunk since GetSize gives 0 and fails, leaving the buffer partly filled.
bool FbldFileReader::Read(unsigned char* buffer, unsigned long size) const
{
    if (fd < 0 || !buffer)
        return false;
    unsigned long done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size - done, off_t(done));
        if (n <= 0)
            return false;
        done += static_cast<unsigned long>(n);
    }
    return true;
}

void FBLD_MacCollectionImp::Collection(FBLD_Data::DataList& list)
{
    const std::string folder = FbldCollectionEngine::GetFbldFolder();
    if (!folder.empty())
        FbldCollectionEngine(folder).Collection(list, 1);
}

void FBLD_Collection::Collection(FBLD_Data::DataList& list)
{
    FBLD_MacCollectionImp imp;
    imp.Collection(list);
}

// ---- FBLD_Manager ----------------------------------------------------------------

FBLD_Manager::FBLD_Manager(YChannel_StripStorage* s) : storage(s), selected(nullptr) {}

FBLD_Manager::~FBLD_Manager()
{
    ClearSelectList();
    ClearDataList();
    selected = nullptr;
}

void FBLD_Manager::Collection()
{
    FBLD_MacCollectionImp imp;
    Collection(imp);
}

void FBLD_Manager::Collection(FBLD_CollectionImp& source)
{
    // The rows are built from the nodes, so they go first. The selection is null afterwards and
    // has to be set again by the caller.
    ClearSelectList();
    ClearDataList();
    selected = nullptr;
    source.Collection(dataList);
    sortList(dataList);
    MakeSelectList();
}

const FBLD_Manager::SelectList& FBLD_Manager::GetSelectList() const { return selectList; }
FBLD_Data* FBLD_Manager::GetSelectData() const { return selected; }
void FBLD_Manager::SetSelectData(FBLD_Data* data) { selected = data; }

// Looks up the node matching the name and id that the storage reports. The result is only
// returned; selected is changed through SetSelectData.
FBLD_Data* FBLD_Manager::ChangeSelectData()
{
    if (!storage)
        return nullptr;
    char name[kFBLD_NameSize];
    std::memset(name, 0, sizeof name);
    unsigned char id[4] = {0, 0, 0, 0};
    storage->GetMorphDataName(name);
    // Forces a terminator so that strlen stays within the array whatever the storage wrote.
    name[kFBLD_NameSize - 1] = 0;
    storage->GetMorphUniqueID(id);
    return ChangeSelectData(name, std::strlen(name), id, dataList);
}

namespace {

// Depth-first: the first file of that whole name, and with that unique id
// when `id` is given.
FBLD_Data* findFile(const char* name, unsigned long length, const unsigned char* id, const FBLD_Data::DataList& list)
{
    for (FBLD_Data* node : list) {
        if (node->GetDataBuffer() && node->GetDataSize() > 0) {
            unsigned char fileId[4] = {0, 0, 0, 0};
            node->GetUniqueID(fileId);
            // Names match byte for byte here, case included, unlike in the sort order.
            if (std::strlen(node->GetName()) == length && std::memcmp(node->GetName(), name, length) == 0 &&
                (!id || std::memcmp(fileId, id, 4) == 0))
                return node;
        } else if (FBLD_Data* found = findFile(name, length, id, node->GetDataList())) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

FBLD_Data* FBLD_Manager::ChangeSelectData(const char* name, unsigned long length, const unsigned char id[4],
                                          const FBLD_Data::DataList& list) const
{
    // The id only tells files of one name apart: a state chunk sends its
    // tables with the id 0, which no file has, under the file's name.
    if (FBLD_Data* exact = findFile(name, length, id, list))
        return exact;
    return findFile(name, length, nullptr, list);
}

void FBLD_Manager::MakeSelectList()
{
    ClearSelectList();
    MakeSelectList(0, dataList);
}

// Emits each node followed at once by the contents of an open folder. An open folder A holding x,
// then a closed folder B, gives A at layer 0, x at 1 and B at 0. Folder state is read only here,
// so the rows must be rebuilt after a folder opens or closes.
void FBLD_Manager::MakeSelectList(long layer, const FBLD_Data::DataList& list)
{
    for (FBLD_Data* node : list) {
        selectList.push_back(new FBLD_Select(node, layer));
        if (node->IsFolder() && node->IsFolderOpen()) {
            FBLD_Data::DataList copy;
            node->GetDataList(copy);
            // Sorts a copy, so the children in the tree keep their scan order.
            sortList(copy);
            MakeSelectList(layer + 1, copy);
        }
    }
}

void FBLD_Manager::AllFolderClose()
{
    AllFolderClose(dataList);
}

// Closes nested folders too, so reopening a parent does not show them expanded. The rows are left
// as they were.
void FBLD_Manager::AllFolderClose(const FBLD_Data::DataList& list)
{
    for (FBLD_Data* node : list) {
        if (!node->IsFolder())
            continue;
        FBLD_Data::DataList copy;
        node->GetDataList(copy);
        sortList(copy);
        AllFolderClose(copy);
        node->SetFolderOpen(false);
    }
}

FBLD_Data* FBLD_Manager::SearchData(const char* name) const
{
    return name ? SearchData(name, dataList) : nullptr;
}

// Returns the first file in depth-first order with exactly this name, without extension; folder
// names never match.
FBLD_Data* FBLD_Manager::SearchData(const char* name, const FBLD_Data::DataList& list) const
{
    for (FBLD_Data* node : list) {
        if (node->IsFolder()) {
            if (FBLD_Data* found = SearchData(name, node->GetDataList()))
                return found;
        } else if (std::strcmp(node->GetName(), name) == 0) {
            return node;
        }
    }
    return nullptr;
}

long FBLD_Manager::SendMorphData(const char* name, const unsigned char* block, unsigned long size)
{
    return storage ? storage->SendMorphData(name, block, size) : 4;
}

// Callers clear the select list before this, since its entries would otherwise refer to deleted
// nodes.
void FBLD_Manager::ClearDataList()
{
    for (FBLD_Data* node : dataList)
        delete node;
    dataList.clear();
    selected = nullptr;
}

void FBLD_Manager::ClearSelectList()
{
    for (FBLD_Select* s : selectList)
        delete s;
    selectList.clear();
}
