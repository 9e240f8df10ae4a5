/*
 * Holds one project's title, tracks, panes and attribute list, and turns them into a line-based
 * text file and back. write first lets the storage notifications update the project, then builds
 * the whole text in memory, checks it against the limits load applies, and only then replaces the
 * file. load checks the size and line count, reads the lines in order and gives back a project
 * only when every line was understood and the attribute list was found. The path and the changed
 * flag follow a successful write, never a failed one.
 */
#include "Projects.h"

#include "FileUtil.h"

#include <algorithm>
#include <limits>
#include <sstream>

namespace stavio {

Project::Project(const std::string& t) : title(toText16(t)), attributes(new HostAttributes) {}

Project::~Project()
{
    for (auto* n : storageNotifications)
        n->release();
    attributes->release();
}

uint32 Project::release()
{
    int32 left = FUnknown::atomicAdd(refCount, -1);
    if (left == 0) {
        delete this;
        return 0;
    }
    return uint32(left);
}

ResultCode Project::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IProject2>(_iid, obj, this) || queryInterfaceAs<IProject>(_iid, obj, this) ||
        queryInterfaceAs<IProjectObject>(_iid, obj, this))
        return resultOk;
    // The cast names one base, so that each query for FUnknown gives the same pointer and two of
    // them can be compared for identity.
    if (FUID(_iid) == FUnknown::iid) {
        addRef();
        *obj = static_cast<IProject*>(this);
        return resultOk;
    }
    *obj = nullptr;
    return noInterface;
}

ResultCode Project::addStorageNotification(IProjectStorageNotification* n)
{
    if (!n)
        return invalidArgument;
    if (std::find(storageNotifications.begin(), storageNotifications.end(), n) != storageNotifications.end())
        return resultFalse;
    n->addRef();
    storageNotifications.push_back(n);
    return resultOk;
}

ResultCode Project::removeStorageNotification(IProjectStorageNotification* n)
{
    auto it = std::find(storageNotifications.begin(), storageNotifications.end(), n);
    if (it == storageNotifications.end())
        return resultFalse;
    storageNotifications.erase(it);
    n->release();
    return resultOk;
}

ResultCode Project::setDirty(bool d)
{
    dirty = d;
    return resultOk;
}

// The list of an attribute value, when it is one of the host's own.
static HostAttributes* ownList(const FVariant& v)
{
    if (!(v.getType() & FVariant::kObject) || !v.getObject())
        return nullptr;
    // The returned pointer carries no reference: list gives its own up on return, so the caller's
    // variant or the attribute list has to keep the object alive.
    FUnknownPtr<IAttributes2> list(v.getObject());
    return list ? dynamic_cast<HostAttributes*>(list.get()) : nullptr;
}

ResultCode Project::setProjectAttribute(const char8* key, const FVariant& value, int32 flags)
{
    // A list that replaces another keeps the numbers it did not change as
    // the file spelled them.
    FVariant before;
    HostAttributes* next = ownList(value);
    // Has to run before set, which replaces the old list the spellings are taken from. Storing the
    // same list again needs no copying.
    if (next && key && attributes->get(key, before) == resultOk)
        if (HostAttributes* was = ownList(before))
            if (was != next)
                next->keepSpellings(*was);
    ResultCode r = attributes->set(key, value);
    // Only bit 0 of flags marks the project changed: 1 and 3 do, 0 and 2 do not.
    if (r == resultOk && (flags & 1))
        dirty = true;
    return r;
}

ResultCode Project::getProjectAttribute(const char8* key, FVariant& value)
{
    return attributes->get(key, value);
}

ResultCode Project::removeProjectAttribute(const char8* key)
{
    if (!key)
        return invalidArgument;
    FVariant v;
    if (attributes->get(key, v) != resultOk)
        return resultFalse;
    // Rebuild the list without the key; the other entries as they are, a
    // key held twice included.
    IPtr<HostAttributes> next(new HostAttributes, false);
    for (int32 i = 0; i < attributes->countAttributes(); ++i) {
        IAttrID k = attributes->getAttributeKey(i);
        // Compares the text, not the pointers, so every entry under this key is left out, also
        // when it is held twice.
        if (std::string(k) == key)
            continue;
        FVariant x;
        uint32 size = 0;
        // The call without a buffer only asks for the size and succeeds for binary entries; the
        // second call then fills a buffer of that size. Other entries are copied as variants
        // below.
        if (attributes->getBinaryDataAt(i, nullptr, 0, &size) == resultOk) {
            std::vector<uint8_t> b(size);
            attributes->getBinaryDataAt(i, b.data(), size, &size);
            next->addBinaryData(k, b.data(), size);
        } else if (attributes->getAt(i, x) == resultOk) {
            next->add(k, x);
        }
    }
    // Each number left as the file spelled it.
    next->keepSpellings(*attributes);
    attributes->release();
    // take hands the reference over to the plain pointer, which the destructor releases.
    attributes = next.take();
    dirty = true;
    return resultOk;
}

void Project::setTracks(const std::vector<TrackConfig>& t)
{
    // Equal tracks leave the flag alone, so ProjectService can pass the mixer's tracks at each
    // save without making a clean project dirty.
    if (t != tracks) {
        tracks = t;
        dirty = true;
    }
}

ResultCode Project::save()
{
    if (path.empty())
        return resultFalse;
    // The reason for a failure stays in the error member, as the result code has no room for it.
    return write(path, error) ? resultOk : resultFalse;
}

ResultCode Project::saveAs(const char8* p)
{
    if (!p || !*p)
        return invalidArgument;
    return write(p, error) ? resultOk : resultFalse;
}

bool Project::write(const std::string& p, std::string& err)
{
    // A notification could give up the last outside reference to this project during its call.
    IPtr<Project> hold(this);
    auto now = storageNotifications;
    for (auto* n : now) {
        n->addRef();
        // Told before any text is built, so that attributes set in this call still reach the file.
        n->beforeProjectSaved(this);
        n->release();
    }
    // Counted after the notifications, as they may have added entries.
    if (attributes->countEntries() > HostAttributes::kMaxEntries) {
        err = "cannot write " + p + ": more than " + std::to_string(HostAttributes::kMaxEntries) +
              " project attributes";
        return false;
    }
    std::string out = "stavio-project 1\n";
    out += "title\t" + escapeField(toUtf8(title)) + "\n";
    out += "samplerate\t" + std::to_string(sampleRate) + "\n";
    for (const TrackConfig& t : tracks) {
        // Gives one line with tabs between the fields: an input named Vox with ports a and b
        // becomes track, in, Vox, a, b. A track without ports ends after its name.
        out += std::string("track\t") + (t.input ? "in" : "out") + "\t" + escapeField(validUtf8(t.name));
        for (const std::string& port : t.ports)
            out += "\t" + escapeField(validUtf8(port));
        out += "\n";
    }
    for (const std::string& track : openPanes)
        out += "pane\t" + escapeField(validUtf8(track)) + "\n";
    out += "attributes\n";
    attributes->write(out, 1);
    out += "end\n";
    // What load refuses is not written: a text whose malformed bytes are
    // written as U+FFFD takes three bytes for each.
    if (out.size() > kMaxFileBytes || size_t(std::count(out.begin(), out.end(), '\n')) > kMaxLines) {
        err = "cannot write " + p + ": the project file would be larger than a project file may be (" +
              std::to_string(kMaxFileBytes >> 20) + " MiB, " + std::to_string(kMaxLines) + " lines)";
        return false;
    }
    if (!writeFileAtomically(p, out, err))
        return false;
    // Reached only once the file is in place. After a save under another name, the next save()
    // goes to that new file; a failed write leaves the old path and the changed flag as they were.
    path = p;
    dirty = false;
    return true;
}

IPtr<Project> Project::load(const std::string& p, std::string& error)
{
    std::string data;
    if (!readRegularFile(p, kMaxFileBytes, data, error))
        return {};
    // Each line costs a string: a file of empty lines must not cost gigabytes.
    if (size_t(std::count(data.begin(), data.end(), '\n')) > kMaxLines) {
        error = p + ": more than " + std::to_string(kMaxLines) + " lines";
        return {};
    }
    std::vector<std::string> lines;
    std::istringstream in(data);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    // The whole line has to match: a file with CRLF line ends leaves a carriage return on it and
    // is refused.
    if (lines.empty() || lines[0] != "stavio-project 1") {
        error = p + " is not a project file";
        return {};
    }
    IPtr<Project> project(new Project(""), false);
    bool sawAttributes = false;
    size_t pos = 1;
    while (pos < lines.size()) {
        // After the increment pos is the index of the next line and also the number of this one
        // counted from 1: reading lines[1] leaves pos at 2, which the error texts use as it is.
        const std::string& l = lines[pos++];
        if (l.empty())
            continue;
        std::vector<std::string> f;
        long long rate = 0;
        if (!splitFields(l, f)) {
            error = p + ": line " + std::to_string(pos) + " holds an escape no project file holds";
            return {};
        }
        if (f[0] == "title" && f.size() == 2) {
            project->title = toText16(f[1]);
        } else if (f[0] == "samplerate" && f.size() == 2 && parseInteger(f[1], rate) &&
                   rate >= std::numeric_limits<int32>::min() && rate <= std::numeric_limits<int32>::max()) {
            // The value was parsed as 64 bits and range-checked before this cast: 3000000000
            // parses but is above 2147483647, so it falls through to the malformed line error
            // instead of wrapping.
            project->sampleRate = int(rate);
        } else if (f[0] == "track" && f.size() >= 3 && (f[1] == "in" || f[1] == "out")) {
            TrackConfig t;
            t.input = f[1] == "in";
            // Named as its channel will be: malformed bytes as U+FFFD.
            t.name = validUtf8(f[2]);
            for (auto it = f.begin() + 3; it != f.end(); ++it)
                t.ports.push_back(validUtf8(*it));
            // One port twice makes no pair: the host never writes it.
            if (t.ports.size() == 2 && t.ports[0] == t.ports[1]) {
                error = p + ": malformed line " + std::to_string(pos);
                return {};
            }
            // Added to the field directly and not through setTracks, so that reading a file does
            // not mark the project changed.
            project->tracks.push_back(t);
        } else if (f[0] == "pane" && f.size() == 2) {
            project->openPanes.push_back(validUtf8(f[1]));
        } else if (f[0] == "attributes" && !sawAttributes) {
            // Reads on from the line after this one and has to leave pos behind the list's end
            // line, since an end line met by this loop would count as malformed. A second
            // attributes line is refused.
            if (!project->attributes->read(lines, pos, error)) {
                error = p + ": " + error;
                return {};
            }
            sawAttributes = true;
        } else {
            error = p + ": malformed line " + std::to_string(pos);
            return {};
        }
    }
    // The writer ends every project with its attribute list: a file without
    // it was cut short, and would lose what followed.
    if (!sawAttributes) {
        error = p + " is cut short: its closing end line is missing";
        return {};
    }
    // Set last, on a fully read project; each earlier return drops the half-filled one with its
    // IPtr.
    project->path = p;
    project->loadedFromFile = true;
    return project;
}

} // namespace stavio
