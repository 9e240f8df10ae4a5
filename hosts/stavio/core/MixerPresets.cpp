/*
 * Finds the folder where the mixer keeps an effect's presets, and tells whether a file can load as
 * a preset of a plug-in. Both answers use one table that ties a plug-in name to the preset classes
 * it takes and to a key in the mixer's settings file. The folder lookup parses that file line by
 * line, undoes the escapes in the value, and falls back to the documents folder, then the home
 * folder. The preset check reads the file into memory and looks for damage before it compares the
 * class. Settings are read again at each lookup, so a changed file counts at once.
 */
#include "MixerPresets.h"

#include "Folders.h"
#include "MixerSettingsPlace.h"
#include "SafeFile.h"

#include "ZQ_Aurel/AurelClassIds.h"
#include "ZQ_DoDevaz/DoDevazClassIds.h"
#include "sdk/base/core/funknown.h"
#include "sdk/base/core/uidtext.h"
#include "sdk/base/streams/memorystream.h"
#include "sdk/base/streams/presetfile.h"

#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace stavio {

using Ostrel::FUID;

namespace {

// No settings or preset file of the mixer comes near these.
constexpr size_t kMaxSettingsBytes = 4u << 20;
constexpr size_t kMaxPresetBytes = 4u << 20;

FUID idOf(const char* text)
{
    return FUID(Ostrel::uidTextWord(text, 0), Ostrel::uidTextWord(text, 1), Ostrel::uidTextWord(text, 2),
                Ostrel::uidTextWord(text, 3));
}

// The plug-in name is the lookup key, compared exactly. A strip lists its own class first and the
// other width's second.
struct Effect {
    const char* plugin;
    std::vector<const char*> presetIds;  // the classes its presets may have
    std::string windowKey;               // the mixer's working-folder key, in its effect group
};

// The key of an effect window's working folder in the mixer's effect group
// (the strip's window is of type 0; a reverb's by its reverb type).
std::string windowKey(bool reverb, int type)
{
    using namespace MixerSettingsPlace;
    // Qt's settings format writes the slash between nested groups as a backslash, so this text
    // matches a key as it stands in the file. Reverb type 2 gives the reverb subgroup, a
    // backslash, the folder key and "2".
    return std::string(reverb ? kReverbSubgroup : std::string(kStripSubgroup) + "0") + "\\" + kWorkingFolderKey +
           std::to_string(type);
}

const std::vector<Effect>& effects()
{
    using namespace DoDevazClassIds;
    using namespace AurelClassIds;
    // Built at the first call and kept until the program ends, so the pointers effectOf returns
    // stay valid. Both strip widths share one window key.
    static const std::vector<Effect> all = {
        {kMonoName, {kMonoPresetId, kStereoPresetId}, windowKey(false, 0)},
        {kStereoName, {kStereoPresetId, kMonoPresetId}, windowKey(false, 0)},
        {kRevHallName, {kRevHallPresetId}, windowKey(true, 0)},
        {kRevRoomName, {kRevRoomPresetId}, windowKey(true, 1)},
        {kRevPlateName, {kRevPlatePresetId}, windowKey(true, 2)},
    };
    return all;
}

const Effect* effectOf(const std::string& plugin)
{
    for (const Effect& e : effects())
        if (plugin == e.plugin)
            return &e;
    return nullptr;
}

void appendUtf8(std::string& out, unsigned c)
{
    // Three bytes are enough because the caller reads at most four hex digits, so the code is
    // 0xFFFF at most. 0xE9 becomes the bytes C3 A9.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// A string value as Qt's settings file holds it: maybe in quotes, with
// backslash escapes (\xHHHH for a character outside ASCII).
std::string iniValue(const std::string& raw)
{
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        // Outside quotes a semicolon starts a comment; inside them it belongs to the value.
        if (c == ';' && !quoted)
            break;
        if (c != '\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const char e = raw[++i];
        if (e == 'x') {
            unsigned code = 0;
            int digits = 0;
            // strchr also finds the terminating null of its string, so the last test keeps a null
            // byte in the value from passing as a digit.
            while (digits < 4 && i + 1 < raw.size() && std::strchr("0123456789abcdefABCDEF", raw[i + 1]) && raw[i + 1]) {
                const char d = raw[++i];
                code = code * 16 + unsigned(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
                ++digits;
            }
            appendUtf8(out, code);
        } else {
            // An escaped character that is not in the list, such as a quote or a backslash, stands
            // for itself. The test of *at is for an escaped null byte, which strchr would find at
            // the list's end.
            static const char from[] = "abfnrtv0", to[] = "\a\b\f\n\r\t\v";
            const char* at = std::strchr(from, e);
            out += at && *at ? (e == '0' ? '\0' : to[at - from]) : e;
        }
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t'))
        out.pop_back();
    return out;
}

// The value of key in section of the mixer's settings file; empty when
// there is none or the file is not a regular file.
std::string mixerSetting(const std::string& section, const std::string& key)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask; the folder is then .config
    // under HOME, or under /tmp when HOME is unset or empty.
    const std::string folder = config && *config == '/' ? std::string(config)
                                                        : std::string(home && *home ? home : "/tmp") + "/.config";
    std::string text, why;
    const std::string file = folder + "/" + MixerSettingsPlace::kOrganization + "/" + MixerSettingsPlace::kApplication + ".conf";
    if (!safefile::readRegularFile(file, kMaxSettingsBytes, text, why))
        return std::string();
    std::string current;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // A last line without a newline still counts: it runs to the end of the text, and the next
        // start lies past the end, which stops the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // For "[abc]" the bracket is at 4, so 3 characters are taken from position 1. Without
            // a closing bracket the rest of the line is the name.
            current = line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1);
            continue;
        }
        const size_t equals = line.find('=');
        if (current != section || equals == std::string::npos)
            continue;
        std::string name = line.substr(0, equals);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        // Key and section are compared as written in the file, without undoing escapes; the first
        // match wins.
        if (name == key) {
            size_t start = equals + 1;
            while (start < line.size() && line[start] == ' ')
                ++start;
            return iniValue(line.substr(start));
        }
    }
    return std::string();
}

bool isFolder(const std::string& path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder passes. Relative and empty paths fail,
    // which lets callers pass a missing setting straight in.
    return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::vector<std::string> presetSiblingsOf(const std::string& plugin)
{
    if (plugin == DoDevazClassIds::kMonoName)
        return {DoDevazClassIds::kStereoName};
    if (plugin == DoDevazClassIds::kStereoName)
        return {DoDevazClassIds::kMonoName};
    return {};
}

std::string mixerPresetFolder(const std::string& plugin)
{
    const Effect* effect = effectOf(plugin);
    if (!effect)
        return std::string();
    // As the mixer's window takes it: the stored folder when it is one.
    const std::string stored = mixerSetting(MixerSettingsPlace::kEffectGroup, effect->windowKey);
    if (isFolder(stored))
        return stored;
    std::string documents;
    // Reached when the setting is missing or its folder is gone, for example on an unmounted disk.
    if (FSFindFolder(kUserDomain, kDocumentsFolderType, false, documents) == noErr && isFolder(documents))
        return documents;
    const char* home = std::getenv("HOME");
    return home && isFolder(home) ? std::string(home) : std::string();
}

std::string presetProblem(const std::string& file, const std::string& plugin)
{
    using Ostrel::Qpx::PresetFile;
    std::string bytes, why;
    if (!safefile::readRegularFile(file, kMaxPresetBytes, bytes, why))
        return why;
    // The false lets the pointer take over the reference the new stream starts with, instead of
    // adding a second one.
    Ostrel::IPtr<Ostrel::Qpx::MemoryStream> stream(
        new Ostrel::Qpx::MemoryStream(std::vector<char>(bytes.begin(), bytes.end())), false);
    PresetFile preset(stream);
    const PresetFile::Damage damage = preset.examine();
    // Damage comes first, so the class is compared only for a file that examine found whole.
    if (damage != PresetFile::kUndamaged)
        return PresetFile::damageText(damage);
    const Effect* effect = effectOf(plugin);
    if (!effect)
        return std::string();
    // One match is enough: a mono strip's pane takes a preset of the mono or of the stereo class.
    for (const char* text : effect->presetIds)
        if (preset.getClassID() == idOf(text))
            return std::string();
    return "it holds the settings of another effect";
}

} // namespace stavio
