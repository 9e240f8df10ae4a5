// Folder lookups and launching: the few File Manager and Launch Services
// calls this system makes, mapped to Linux.
//
//   system kernel-extensions folder  $ZQ640_EXTENSIONS_DIR, else the stage's Extensions/
//   user application support         $XDG_DATA_HOME, else ~/.local/share
//   user preferences                 $XDG_CONFIG_HOME, else ~/.config
//   user documents                   $XDG_DOCUMENTS_DIR, else home
//   user desktop                     $XDG_DESKTOP_DIR, else ~/Desktop
//   temporary items                  $TMPDIR, else /tmp
//
// System folders are never created; user folders are when asked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum : int16_t {
    kSystemDomain = -32766,
    kLocalDomain = -32765,
    kUserDomain = -32763,
};

enum : uint32_t {
    kKernelExtensionsFolderType = 0x6578746E,     // 'extn'
    kApplicationSupportFolderType = 0x61737570,   // 'asup'
    kPreferencesFolderType = 0x70726566,          // 'pref'
    kDocumentsFolderType = 0x646F6373,            // 'docs'
    kDesktopFolderType = 0x6465736B,              // 'desk'
    kTemporaryFolderType = 0x74656D70,            // 'temp'
};

enum : int {
    noErr = 0,
    fnfErr = -43,                       // folder not found
    kLSApplicationNotFoundErr = -10814, // nothing could open it
    kLSLaunchFailedErr = -10810,
};

// Fills path (no trailing slash); noErr or fnfErr.
int FSFindFolder(int16_t domain, uint32_t folderType, bool createFolder, std::string& path);

// Opens a URL or a document with the user's opener (LSOpenerProgram), given
// the text as its one argument (never through a shell). noErr when the
// opener ran and exited with 0; kLSLaunchFailedErr when it is not installed
// (cannot be started); kLSApplicationNotFoundErr when it ran and failed.
// These wait for the opener: for tools and tests, never for a thread that
// runs windows or a run loop (use the detached forms there).
int LSOpenURL(const std::string& url);
int LSOpenDocument(const std::string& path);
// The user's opener: the program named by $ZQ640_OPENER, else xdg-open.
std::string LSOpenerProgram();
// As LSOpenURL and LSOpenDocument, without waiting for the opener (a viewer
// may stay in the foreground as long as the document is open): fnfErr or
// kLSLaunchFailedErr at once, else noErr once the opener runs. `ended`,
// when set, is called with what LSOpenURL would have answered once the
// opener ends, on a thread of its own.
int LSOpenURLDetached(const std::string& url, std::function<void(int)> ended);
int LSOpenDocumentDetached(const std::string& path, std::function<void(int)> ended);
// An `ended` for code that may be unloaded before the program ends (a host
// extension or plug-in module): on a failure it writes `what`, and whether
// the program could not be started or ended with a failure, as one line to
// the error output. Its code is this library's, so it outlives the module.
std::function<void(int)> ZQLogLaunchFailure(const std::string& what);

// Starts a program with arguments (never through a shell). With wait, waits
// for it and answers noErr only for exit status 0 (not on a thread that runs
// windows); without, noErr once it started. kLSLaunchFailedErr when it cannot
// be started.
int ZQLaunchProgram(const std::string& program, const std::vector<std::string>& args, bool wait);
// Starts a program in a session of its own and does not wait for it:
// kLSLaunchFailedErr when it cannot be started, else noErr. `ended`, when
// set, is called once it ends with the answer the waiting form would give,
// on a thread of its own (so never on the caller's).
int ZQLaunchProgramDetached(const std::string& program, const std::vector<std::string>& args,
                            std::function<void(int)> ended);

// The stage folder this process runs from ($ZQ640_STAGE_DIR, else the folder
// above the platform library's lib/).
std::string ZQStageDir();
