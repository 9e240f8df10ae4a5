// Bundle manifest ("Contents/Info"): a small text file, one entry a line.
//
//   # comment                       blank lines and lines from '#' are skipped
//   identifier com.korvane.Example  required, reverse-domain identifier
//   executable Example              required: Contents/Linux/Example.so
//   version 1.0.0                   optional
//   factory <factory id> <symbol>   an exported CFPlugInFactoryFunction
//   type <type id> <factory id>     the type lists that factory
//   <key> <value>                   any other key, answered by
//                                   CFBundleGetValueForInfoDictionaryKey
//
// Ids are in text form (8-4-4-4-12 hex digits). A type may only list
// factories the manifest declares.
#pragma once

#include "CFPlugIn.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

struct BundleManifest {
    std::string identifier;
    std::string executable;
    std::vector<std::pair<CFUUIDBytes, std::string>> factories;
    std::vector<std::pair<CFUUIDBytes, CFUUIDBytes>> types;
    std::map<std::string, std::string> keys;  // every "key value" line, version included
};

// false with a reason ("line N: ...") when the text is not a valid manifest.
bool parseBundleManifest(const std::string& text, BundleManifest& out, std::string& error);
