// The host's translator: tables of text pairs loaded from a module's
// resource file. The file holds named tables:
//   <translations>
//     <table name="Japanese"><text source="Cancel" translation="..."/></table>
//   </translations>
// Texts are looked up in the tables loaded, the latest first.
#pragma once

#include "Text.h"
#include "stavio/ihostbase.h"

#include <map>
#include <string>
#include <vector>

namespace stavio {

using namespace Ostrel;

// [main thread] all methods.
class Translator final : public ITranslator2 {
public:
    Translator() = default;

    const char8* translate8(const char8* text) override;
    ResultCode setLanguage(const char8* language) override;
    const char8* getLanguage() override { return language.c_str(); }
    ResultCode unloadTable(const char8* table) override;
    const char16* translate(const char16* text) override;
    ResultCode loadTable(CFBundleRef module, const char16* file, const char8* table) override;

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    // Reads table from a description text; false when the table is absent.
    bool loadTableText(const std::string& xml, const std::string& table);

private:
    ~Translator() = default;
    struct Table {
        std::string name;
        std::map<std::string, std::string> texts;  // UTF-8
        std::map<Text16, Text16> texts16;
    };
    int32 refCount = 1;
    std::string language = "English";
    std::vector<Table> tables;
};

// Path of a resource file of a module: only a plain file name is accepted
// (no folders, no ".."); empty when refused or absent.
// [any thread]
std::string moduleResourcePath(CFBundleRef module, const std::string& file);

// Attributes of the elements of a small XML text: element name and its
// attributes, in document order, with entities decoded.
struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    bool closing = false;      // </name>
    bool selfClosing = false;  // <name ... />
};
// [any thread]
std::vector<XmlElement> scanXmlElements(const std::string& text);

} // namespace stavio
