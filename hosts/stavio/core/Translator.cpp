/*
 * Finds a module's resource file, scans its XML for one named table of text pairs and answers
 * lookups from the tables loaded. Loading runs from moduleResourcePath through scanXmlElements to
 * loadTableText, which puts the new table last; lookups walk the list backwards, so a later table
 * overrides an earlier one. Each pair is stored in UTF-8 and in 16-bit form, so either lookup can
 * return a pointer into the table without converting the result.
 */
#include "Translator.h"

#include "FileUtil.h"

#include <sys/stat.h>

namespace stavio {

std::string moduleResourcePath(CFBundleRef module, const std::string& file)
{
    // Without a slash or a dot name, the joined path can't name anything outside the resources
    // folder itself.
    if (!module || file.empty() || file.find('/') != std::string::npos || file == "." || file == "..")
        return {};
    // The Copy in the name means the caller owns the URL, hence the CFRelease once the path is
    // built.
    CFURLRef dir = CFBundleCopyResourcesDirectoryURL(module);
    if (!dir)
        return {};
    std::string path = ZQURLPath(dir) + "/" + file;
    CFRelease(dir);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return path;
}

static std::string decodeEntities(const std::string& s)
{
    std::string out;
    // One pass, and decoded characters aren't looked at again: "&amp;lt;" becomes "&lt;", not "<".
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out.push_back(s[i]);
            continue;
        }
        size_t semi = s.find(';', i);
        if (semi == std::string::npos) {
            out.push_back('&');
            continue;
        }
        std::string e = s.substr(i + 1, semi - i - 1);
        if (e == "amp") out.push_back('&');
        else if (e == "lt") out.push_back('<');
        else if (e == "gt") out.push_back('>');
        else if (e == "quot") out.push_back('"');
        else if (e == "apos") out.push_back('\'');
        else {
            // An unknown entity stays as written: only the '&' is copied and the scan goes on
            // right after it, so in "a & b &lt;" the later entity is still decoded.
            out.push_back('&');
            continue;
        }
        i = semi;
    }
    return out;
}

std::vector<XmlElement> scanXmlElements(const std::string& text)
{
    std::vector<XmlElement> out;
    size_t i = 0;
    while ((i = text.find('<', i)) != std::string::npos) {
        size_t end = text.find('>', i);
        if (end == std::string::npos)
            break;
        std::string tag = text.substr(i + 1, end - i - 1);
        i = end + 1;
        if (tag.empty() || tag[0] == '?' || tag[0] == '!')
            continue;
        XmlElement e;
        while (!tag.empty() && isspace(static_cast<unsigned char>(tag.back())))
            tag.pop_back();
        // The slash goes before the name and attributes are read, so it can't end up in either.
        if (!tag.empty() && tag.back() == '/') {
            e.selfClosing = true;
            tag.pop_back();
        }
        size_t p = 0;
        if (tag[0] == '/') {
            e.closing = true;
            p = 1;
        }
        size_t n = p;
        while (n < tag.size() && !isspace(static_cast<unsigned char>(tag[n])) && tag[n] != '/')
            ++n;
        e.name = tag.substr(p, n - p);
        p = n;
        while (p < tag.size()) {
            while (p < tag.size() && (isspace(static_cast<unsigned char>(tag[p])) || tag[p] == '/'))
                ++p;
            size_t eq = tag.find('=', p);
            // A malformed attribute ends the reading of this tag, but the element is still listed
            // with the attributes read so far.
            if (eq == std::string::npos)
                break;
            std::string key = tag.substr(p, eq - p);
            while (!key.empty() && isspace(static_cast<unsigned char>(key.back())))
                key.pop_back();
            size_t q = tag.find_first_of("\"'", eq);
            if (q == std::string::npos)
                break;
            // The value ends at the same kind of quote that opened it, so "it's" in double quotes
            // keeps its apostrophe.
            size_t q2 = tag.find(tag[q], q + 1);
            if (q2 == std::string::npos)
                break;
            // Entities are decoded only after the value is cut out, so a &quot; inside doesn't end
            // it. A repeated key keeps its last value.
            e.attributes[key] = decodeEntities(tag.substr(q + 1, q2 - q - 1));
            p = q2 + 1;
        }
        out.push_back(std::move(e));
    }
    return out;
}

bool Translator::loadTableText(const std::string& xml, const std::string& name)
{
    Table t;
    t.name = name;
    bool inTable = false, found = false;
    for (const XmlElement& e : scanXmlElements(xml)) {
        if (e.name == "table") {
            if (e.closing) {
                inTable = false;
            } else {
                auto it = e.attributes.find("name");
                inTable = it != e.attributes.end() && it->second == name;
                // Stays true once the name was seen, so an empty table counts as found, and
                // several tables of that name in one text are merged.
                found = found || inTable;
            }
        } else if (inTable && e.name == "text" && !e.closing) {
            auto s = e.attributes.find("source");
            auto tr = e.attributes.find("translation");
            if (s != e.attributes.end() && tr != e.attributes.end()) {
                // A source given twice keeps its last translation, in both maps alike.
                t.texts[s->second] = tr->second;
                t.texts16[toText16(s->second)] = toText16(tr->second);
            }
        }
    }
    if (!found)
        return false;
    // The old table of this name goes only now, so a failed load leaves it in place. Reloading
    // also moves the table to the end, where lookups look first.
    unloadTable(name.c_str());
    tables.push_back(std::move(t));
    return true;
}

ResultCode Translator::loadTable(CFBundleRef module, const char16* file, const char8* table)
{
    if (!file || !table)
        return invalidArgument;
    std::string path = moduleResourcePath(module, toUtf8(file));
    std::string data;
    // A missing file and a file without the table give the same answer, resultFalse.
    if (path.empty() || !readFile(path, data))
        return resultFalse;
    return loadTableText(data, table) ? resultOk : resultFalse;
}

ResultCode Translator::unloadTable(const char8* table)
{
    if (!table)
        return invalidArgument;
    // Stopping at the first match is enough: loadTableText keeps at most one table per name.
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        if (it->name == table) {
            tables.erase(it);
            return resultOk;
        }
    }
    return resultFalse;
}

ResultCode Translator::setLanguage(const char8* l)
{
    if (!l || !*l)
        return invalidArgument;
    // Only getLanguage reads this; the lookups go by the loaded tables alone.
    language = l;
    return resultOk;
}

const char8* Translator::translate8(const char8* text)
{
    if (!text)
        return nullptr;
    for (auto t = tables.rbegin(); t != tables.rend(); ++t) {
        auto it = t->texts.find(text);
        // The pointer belongs to the table's entry and ends when that table is unloaded or
        // replaced. An unknown text gives null, not the text itself.
        if (it != t->texts.end())
            return it->second.c_str();
    }
    return nullptr;
}

const char16* Translator::translate(const char16* text)
{
    if (!text)
        return nullptr;
    // The map compares by content, so the caller's pointer needs a string built from it once,
    // before the loop.
    Text16 key(text);
    for (auto t = tables.rbegin(); t != tables.rend(); ++t) {
        auto it = t->texts16.find(key);
        if (it != t->texts16.end())
            return it->second.c_str();
    }
    return nullptr;
}

ResultCode Translator::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<ITranslator2>(_iid, obj, this) || queryInterfaceAs<ITranslator>(_iid, obj, this) ||
        queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

} // namespace stavio
