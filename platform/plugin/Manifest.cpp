/*
 * Turns the manifest text into a BundleManifest, one line at a time, and refuses the whole text at
 * the first fault. Each line is split into a key and the trimmed rest. Factory and type lines
 * become id pairs, while the other keys go into the map. What depends on several lines is checked
 * after the last one, and the result is handed over only when everything holds.
 */
#include "Manifest.h"

#include <cstring>
#include <sstream>

namespace {

bool sameId(const CFUUIDBytes& a, const CFUUIDBytes& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool validSymbol(const std::string& s)
{
    // The casts matter: isalpha and isalnum are undefined for negative char values, which bytes
    // above 127 can give.
    if (s.empty() || !(isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

}  // namespace

bool parseBundleManifest(const std::string& text, BundleManifest& out, std::string& error)
{
    BundleManifest m;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number matches what an editor
        // shows.
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream words(line.substr(start));
        std::string key;
        words >> key;
        std::string rest;
        std::getline(words, rest);
        size_t rs = rest.find_first_not_of(" \t");
        rest = rs == std::string::npos ? std::string() : rest.substr(rs);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
            rest.pop_back();
        if (rest.empty())
            return fail("'" + key + "' has no value");

        if (key == "factory" || key == "type") {
            std::istringstream parts(rest);
            std::string a, b, extra;
            // The third word is read only to detect a surplus: "a b c" fills extra and is refused.
            parts >> a >> b >> extra;
            if (b.empty() || !extra.empty())
                return fail("'" + key + "' takes two values");
            CFUUIDBytes first;
            if (!ZQUUIDBytesFromString(a.c_str(), first))
                return fail("bad id '" + a + "'");
            if (key == "factory") {
                if (!validSymbol(b))
                    return fail("bad function name '" + b + "'");
                for (auto& f : m.factories)
                    if (sameId(f.first, first))
                        return fail("factory " + a + " declared twice");
                m.factories.emplace_back(first, b);
            } else {
                CFUUIDBytes factory;
                if (!ZQUUIDBytesFromString(b.c_str(), factory))
                    return fail("bad id '" + b + "'");
                m.types.emplace_back(first, factory);
            }
            // Factory and type lines end here and so never reach keys.
            continue;
        }
        if (key == "identifier")
            m.identifier = rest;
        else if (key == "executable") {
            if (rest.find('/') != std::string::npos || rest == "." || rest == "..")
                return fail("executable must be a plain file name");
            m.executable = rest;
        }
        // A repeated key replaces the earlier value, and so does a repeated identifier or
        // executable.
        m.keys[key] = rest;
    }
    if (m.identifier.empty())
        return fail("no identifier");
    if (m.executable.empty())
        return fail("no executable");
    // Done after all lines are read, so a type may come before the factory it lists. The pairs
    // hold no line numbers, hence the ids in the message.
    for (auto& t : m.types) {
        bool declared = false;
        for (auto& f : m.factories)
            declared = declared || sameId(f.first, t.second);
        if (!declared) {
            error = "type " + ZQUUIDBytesToString(t.first) + " lists undeclared factory " +
                    ZQUUIDBytesToString(t.second);
            return false;
        }
    }
    // On failure the caller's manifest is left as it was.
    out = std::move(m);
    return true;
}
