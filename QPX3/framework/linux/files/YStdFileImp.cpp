/*
 * Wraps a single C stream, with a null pointer meaning that nothing is open. Open sets the stream,
 * Close and the destructor release it, and the transfer and position calls return 0 without one.
 */
#include "framework/linux/files/YStdFileImp.h"

#include "framework/model/QRP_Text.h"

#include "SafeFile.h"

#include <string>

YStdFileImp::YStdFileImp() : file(nullptr) {}

YStdFileImp::~YStdFileImp()
{
    Close();
}

bool YStdFileImp::Open(YFileSpecImp* spec, long mode)
{
    // Comes before any check, so a failed Open also leaves the earlier file closed.
    Close();
    const char* cmode = nullptr;
    switch (mode) {
    case kQRP_FileMode_Read:
        cmode = "rb";
        break;
    case kQRP_FileMode_Write:
        cmode = "wb";
        break;
    case kQRP_FileMode_ReadWrite:
        // Empties an existing file; reading returns only what was written since.
        cmode = "w+b";
        break;
    case kQRP_FileMode_Append:
        cmode = "ab";
        break;
    default:
        return false;
    }
    if (!spec)
        return false;
    char path[kQRP_MaxPathLength + 1];
    QRP_GetText(path, [&](char* t, long n) { spec->GetFullPath(t, n); });
    // Only a regular file (or, to write, a name not yet taken): fopen would
    // wait on a FIFO for its other end.
    std::string why;
    if (!path[0] || !safefile::regularOrAbsent(path, why))
        return false;
    file = std::fopen(path, cmode);
    return file != nullptr;
}

bool YStdFileImp::Close()
{
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    return true;
}

bool YStdFileImp::IsOpen()
{
    return file != nullptr;
}

long YStdFileImp::ReadFile(void* buffer, long length)
{
    if (!file || !buffer || length < 1)
        return 0;
    // Asks for one item of length bytes, so 10 bytes left of 16 wanted gives 0, although the
    // position has moved.
    return std::fread(buffer, size_t(length), 1, file) == 1 ? 1 : 0;
}

long YStdFileImp::WriteFile(const void* data, long length)
{
    if (!file || !data || length < 1)
        return 0;
    return std::fwrite(data, size_t(length), 1, file) == 1 ? 1 : 0;
}

long YStdFileImp::SetFilePointer(long offset, QRP_FileFrom from)
{
    if (!file)
        return 0;
    // Any value other than begin or end counts from the current position.
    const int whence = from == kQRP_FileFrom_Begin ? SEEK_SET : from == kQRP_FileFrom_End ? SEEK_END : SEEK_CUR;
    std::fseek(file, offset, whence);
    return std::ftell(file);
}

long YStdFileImp::GetFilePointer()
{
    return file ? std::ftell(file) : 0;
}

long YStdFileImp::GetFileSize()
{
    if (!file)
        return 0;
    // The size is found by seeking to the end, so the caller's position is saved and put back.
    const long position = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, position, SEEK_SET);
    return size;
}
