// The file back-end: the C library's buffered streams.
#pragma once

#include "framework/model/YFile.h"

#include <cstdio>

class YStdFileImp : public YFileImp {
public:
    YStdFileImp();
    ~YStdFileImp() override;

    bool Open(YFileSpecImp* spec, long mode) override;
    bool Close() override;
    bool IsOpen() override;
    // Whole-block transfers: 1 when all length bytes moved, 0 otherwise.
    long ReadFile(void* buffer, long length) override;
    long WriteFile(const void* data, long length) override;
    long SetFilePointer(long offset, QRP_FileFrom from) override;
    long GetFilePointer() override;
    long GetFileSize() override;

private:
    YStdFileImp(const YStdFileImp&) = delete;
    YStdFileImp& operator=(const YStdFileImp&) = delete;
    FILE* file;
};
