// The check a shared object's file passes before it is loaded. The loader
// maps a library's segments as its program headers place them; a file
// shorter than that (a copy cut short, a full disk) maps pages past its end,
// and the first touch of one ends the process with SIGBUS. Such a file is
// refused here, with the reason, before anything is mapped.
#pragma once

#include <cstdint>
#include <string>

// [any thread] Whether the file at path holds every part its ELF headers
// place in it: the header, the program headers, each loaded segment's bytes
// and the section headers. Only a regular file is opened, without waiting
// (O_NONBLOCK), and only its ELF header and program headers are read (a
// program header table larger than kZQLibraryHeaderBytes is refused). A file that does not begin as an ELF file is left to the loader,
// which refuses it with its own reason. False with the reason in why
// ("not a regular file", "cut short: ...", or the system's text).
bool ZQLibraryFileIsWhole(const std::string& path, std::string& why);

// The largest program header table read.
constexpr uint64_t kZQLibraryHeaderBytes = uint64_t(64) << 10;
