/*
 * Writes scene records as XML, reads them back and opens scene files from disk. For reading,
 * readSceneFile sets a TextRunLimit between the device and the XML reader, readRoot walks the
 * children of the root element, and a SceneReader turns them into records in the caller's list.
 * All reading steps share one QXmlStreamReader, so each must consume its element up to the end
 * tag; otherwise the calling loop would take a nested end tag for its own and stop early. Records
 * are built in a local SceneData and put into the list only when complete.
 */
#include "SceneFile.h"

#include "SceneCodec.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NS_SceneMemory {

namespace {

using NS_SceneCodec::decodeBase64;
using NS_SceneCodec::encodeBase64;
using NS_SceneCodec::readNumber;

// A name as XML 1.0 can carry it: characters it cannot hold would make a
// file that no reader opens again, so they are left out.
QString xmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        // A surrogate pair is copied as a unit. A lone half falls between the two ranges below,
        // 0xD7FF and 0xE000, and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
        } else if (u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD)) {
            out.append(c);
        }
    }
    return out;
}

void writeStatus(QXmlStreamWriter& w, const char* element, int chSz, const int* outChSz, const QByteArray& block)
{
    w.writeStartElement(element);
    w.writeAttribute(ATTRIBUTE_CHSZ, QString::number(chSz));
    // Null for the blocks that have a single count; their element then has no such attribute.
    if (outChSz)
        w.writeAttribute(ATTRIBUTE_OUTCHSZ, QString::number(*outChSz));
    // Written even when empty, so the element has a start and an end tag.
    w.writeCharacters(encodeBase64(block));
    w.writeEndElement();
}

// The text, then the three status children.
void writeSceneBody(QXmlStreamWriter& w, const QString& data, const SceneData& s)
{
    w.writeCharacters(data);
    writeStatus(w, ELEMENT_MUTESTATUS, s.muteChCount, &s.muteMixCount, s.muteStatus);
    writeStatus(w, ELEMENT_FXINSPOSSTATUS, s.fxInsPosCount, nullptr, s.fxInsPosStatus);
    writeStatus(w, ELEMENT_CHFXTYPESTATUS, s.chFxTypeCount, nullptr, s.chFxTypeStatus);
}

void writeOptional(QXmlStreamWriter& w, const char* attribute, int value)
{
    // -1 stands for "attribute absent", and readOptional returns it for a missing attribute, so
    // absence survives writing and reading back.
    if (value != -1)
        w.writeAttribute(attribute, QString::number(value));
}

bool is(const QXmlStreamReader& r, const char* name) { return r.name() == QLatin1String(name); }

bool isBase64(QChar c)
{
    // Padding and line breaks are not in this set, so the reader drops them from a scene's text.
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' || u == '/';
}

// The scene file as the XML reader sees it, with every run of text cut
// after kMaxTextRun bytes: the reader keeps a whole text in memory, so a
// file of one huge text would cost as much.
class TextRunLimit : public QIODevice {
public:
    // The source must already be open and must outlive this object, which keeps only the pointer.
    explicit TextRunLimit(QIODevice* source) : source_(source) { open(QIODevice::ReadOnly); }
    // Bytes are left out on the way, so the source's size and positions do not hold for this
    // device.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (maxSize <= 0)
            return 0;
        // No more is read than the caller has room for, so the kept bytes always fit into `data`.
        buffer_.resize(static_cast<int>(std::min<qint64>(maxSize, 64 * 1024)));
        // A block may be dropped entirely. Returning 0 then would tell the caller that nothing
        // came although the file goes on, so the next block is read instead.
        for (;;) {
            const qint64 n = source_->read(buffer_.data(), buffer_.size());
            if (n <= 0)
                return n;
            qint64 kept = 0;
            for (qint64 i = 0; i < n; ++i) {
                const unsigned char b = static_cast<unsigned char>(buffer_[static_cast<int>(i)]);
                // Only '<' ends the dropping, so the markup after an overlong text is seen again.
                // A '>' restarts the count for the text that follows a tag, but does not bring
                // dropped bytes back.
                if (b == '<') {
                    run_ = 0;
                    dropping_ = false;
                } else if (b == '>') {
                    run_ = 0;
                } else if (!dropping_ && ++run_ > kMaxTextRun && (b & 0xC0) != 0x80) {
                    dropping_ = true;  // from a character's first byte on
                }
                if (!dropping_)
                    data[kept++] = static_cast<char>(b);
            }
            if (kept > 0)
                return kept;
        }
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* source_;
    QByteArray buffer_;
    qint64 run_ = 0;
    bool dropping_ = false;
};

// A count as read: negative counts are refused.
int readCount(const QXmlStreamAttributes& a, const char* attribute)
{
    const int n = readNumber(a.value(QLatin1String(attribute)));
    return n < 0 ? 0 : n;
}

int readOptional(const QXmlStreamAttributes& a, const char* attribute)
{
    return a.hasAttribute(QLatin1String(attribute)) ? readNumber(a.value(QLatin1String(attribute))) : -1;
}

}  // namespace

// --- writing ---------------------------------------------------------------

void writeScene(QXmlStreamWriter& w, const SceneData& s)
{
    if (s.isEmpty())
        return;
    // Encoded before the element is started, because the text's length goes into an attribute and
    // attributes must be written ahead of the text.
    const QString data = encodeBase64(s.data);
    w.writeStartElement(ELEMENT_SCENE);
    w.writeAttribute(ATTRIBUTE_NO, QString::number(s.number));
    w.writeAttribute(ATTRIBUTE_NAME, xmlSafe(s.name));
    w.writeAttribute(ATTRIBUTE_SZ, QString::number(s.size()));
    // This counts base64 characters while the size above counts bytes. The readers here go by the
    // byte size alone.
    w.writeAttribute(ATTRIBUTE_CVTSZ, QString::number(data.size()));
    writeOptional(w, ATTRIBUTE_IO, s.io);
    writeOptional(w, ATTRIBUTE_DODEVAZPATCH, s.doDevazPatch);
    writeOptional(w, ATTRIBUTE_EXTFX, s.extFx);
    writeSceneBody(w, data, s);
    w.writeEndElement();
}

void writeCurrentData(QXmlStreamWriter& w, int currentScene, const SceneData& live)
{
    // Unlike writeScene, this writes its elements even for an empty record, and the three flags
    // are fixed at 0 whatever `live` holds.
    w.writeTextElement(ELEMENT_CURRENTSCENE, QString::number(currentScene));
    const QString data = encodeBase64(live.data);
    w.writeStartElement(ELEMENT_CURRENTDATA);
    w.writeAttribute(ATTRIBUTE_SZ, QString::number(live.size()));
    w.writeAttribute(ATTRIBUTE_CVTSZ, QString::number(data.size()));
    w.writeAttribute(ATTRIBUTE_IO, "0");
    w.writeAttribute(ATTRIBUTE_DODEVAZPATCH, "0");
    w.writeAttribute(ATTRIBUTE_EXTFX, "0");
    writeSceneBody(w, data, live);
    w.writeEndElement();
}

// --- reading ---------------------------------------------------------------

void SceneReader::readUnknownElement()
{
    // From any other token, skipCurrentElement would run on to the end of the enclosing element
    // and swallow its remaining children.
    if (r_.isStartElement())
        r_.skipCurrentElement();
}

int SceneReader::readCurrentScene()
{
    // Child elements are passed over instead of raising an error. The text needs a variable of its
    // own because the QStringRef below only points to it.
    const QString text = r_.readElementText(QXmlStreamReader::SkipChildElements);
    return readNumber(QStringRef(&text));
}

void SceneReader::readSceneData(SceneList& target)
{
    while (!r_.atEnd()) {
        const QXmlStreamReader::TokenType token = r_.readNext();
        // Each child is consumed whole below, so an end tag seen here is that of "SceneData"
        // itself.
        if (token == QXmlStreamReader::EndElement)
            return;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!is(r_, ELEMENT_SCENE)) {
            readUnknownElement();
            continue;
        }
        SceneData scene;
        // readScene has confined the number to the user slots, so only the list's length is left
        // to check. When two records carry the same number, the later one replaces the earlier; a
        // refused record leaves the slot as it was.
        if (readScene(scene) && scene.number < target.size())
            target[scene.number] = scene;
    }
}

bool SceneReader::readScene(SceneData& out)
{
    // Taken before reading on, since the reader's attributes change with the next token.
    const QXmlStreamAttributes a = r_.attributes();
    out = SceneData(readNumber(a.value(QLatin1String(ATTRIBUTE_NO))));
    out.name = a.value(QLatin1String(ATTRIBUTE_NAME)).toString();
    out.io = readOptional(a, ATTRIBUTE_IO);
    out.doDevazPatch = readOptional(a, ATTRIBUTE_DODEVAZPATCH);
    out.extFx = readOptional(a, ATTRIBUTE_EXTFX);
    const int size = readNumber(a.value(QLatin1String(ATTRIBUTE_SZ)));
    // The file's scenes are the user's: the initial data and the current
    // scene have elements of their own (or none).
    const bool placeable = isUserSlot(out.number) && size >= 0 && size <= kMaxSceneDataSize;
    // Read through to the end tag even when the record has no place.
    const bool complete = readSceneContent(out, placeable ? size : 0);
    return placeable && complete;
}

bool SceneReader::readCurrentData(SceneData& out)
{
    const QXmlStreamAttributes a = r_.attributes();
    // Number and name are fixed here; such attributes in the file are not looked at, and only the
    // size decides whether the record is accepted.
    out = SceneData(kCurrentSceneSlot);
    out.name = QString::fromLatin1(CURRENT_ITEM_TEXT);
    out.io = readOptional(a, ATTRIBUTE_IO);
    out.doDevazPatch = readOptional(a, ATTRIBUTE_DODEVAZPATCH);
    out.extFx = readOptional(a, ATTRIBUTE_EXTFX);
    const int size = readNumber(a.value(QLatin1String(ATTRIBUTE_SZ)));
    const bool placeable = size >= 0 && size <= kMaxSceneDataSize;
    const bool complete = readSceneContent(out, placeable ? size : 0);
    return placeable && complete;
}

bool SceneReader::readSceneContent(SceneData& out, int size)
{
    // Only the base64 characters are kept, and no more than the declared
    // size needs: text beyond it is never decoded.
    const int wanted = static_cast<int>(NS_SceneCodec::encodedLength(size));
    QString text;
    text.reserve(wanted);
    int child = 0;
    for (;;) {
        const QXmlStreamReader::TokenType token = r_.readNext();
        if (token == QXmlStreamReader::Characters) {
            // Only the text before the first child is the data.
            if (child == 0) {
                // One text can arrive as several Characters tokens, for instance around a comment,
                // so the pieces are appended.
                for (const QChar c : r_.text()) {
                    if (text.size() >= wanted)
                        break;
                    if (isBase64(c))
                        text += c;
                }
            }
            continue;
        }
        // The children are read to their own end tags below, so this one closes the scene.
        if (token == QXmlStreamReader::EndElement)
            break;
        // After an error readNext keeps returning Invalid, so without this exit a file cut off
        // inside a scene would loop forever. `out` is then only partly filled and the callers drop
        // it.
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument || r_.hasError())
            return false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // The children are taken by their place: the mute status first,
        // the insert positions second, the effect types after them. A child
        // of another name at a place is passed over whole.
        const int place = child++;
        // Every place from the third on expects the effect types, so of several such children the
        // last one counts.
        const char* wanted = place == 0   ? ELEMENT_MUTESTATUS
                             : place == 1 ? ELEMENT_FXINSPOSSTATUS
                                          : ELEMENT_CHFXTYPESTATUS;
        // A skipped child still uses up its place. If the insert positions come first and the mute
        // status second, neither matches its place and both are skipped.
        if (!is(r_, wanted)) {
            readUnknownElement();
            continue;
        }
        const QXmlStreamAttributes a = r_.attributes();
        const int chSz = readCount(a, ATTRIBUTE_CHSZ);
        const int outChSz = place == 0 ? readCount(a, ATTRIBUTE_OUTCHSZ) : 0;
        const QString status = r_.readElementText(QXmlStreamReader::SkipChildElements);
        if (r_.hasError())
            return false;
        const QStringRef ref(&status);
        if (place == 0) {
            out.muteChCount = chSz;
            out.muteMixCount = outChSz;
            out.muteStatus = NS_SceneCodec::muteStatusBlock(chSz, outChSz, ref);
            // A block that was accepted is described by the fixed counts. Without one, the counts
            // read from the file stay.
            if (!out.muteStatus.isEmpty()) {
                out.muteChCount = kMuteChannels;
                out.muteMixCount = kMuteMixes;
            }
        } else {
            QByteArray block = NS_SceneCodec::stripStatusBlock(chSz, ref);
            const int count = block.isEmpty() ? chSz : kStripStatusSize;
            if (place == 1) {
                out.fxInsPosCount = count;
                out.fxInsPosStatus = block;
            } else {
                out.chFxTypeCount = count;
                out.chFxTypeStatus = block;
            }
        }
    }
    // Decoded only now, when all text before the first child has been collected.
    out.data = NS_SceneCodec::fitted(decodeBase64(QStringRef(&text), size), size);
    return !r_.hasError();
}

bool SceneReader::readCurrentElement(SceneList& scenes, ReadResult& result)
{
    // The result tells whether the element was one of these two and has been consumed, not whether
    // its value was accepted.
    if (is(r_, ELEMENT_CURRENTSCENE)) {
        const int n = readCurrentScene();
        if (acceptableCurrentScene(n)) {
            result.hasCurrentScene = true;
            result.currentScene = n;
        }
        return true;
    }
    if (is(r_, ELEMENT_CURRENTDATA)) {
        SceneData current;
        // The read stands first in the condition, so the element is consumed even when the list
        // has the wrong length.
        if (readCurrentData(current) && scenes.size() == kSceneCount) {
            scenes[kCurrentSceneSlot] = current;
            result.hasCurrentData = true;
        }
        return true;
    }
    return false;
}

bool isSceneFileDocument(QIODevice* device)
{
    if (!device)
        return false;
    // This reads from the device and moves its position, so a caller who wants to read the
    // document next must rewind or reopen it.
    QXmlStreamReader r(device);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement)
            return is(r, ELEMENT_XJFILE);
    }
    return false;
}

namespace {

void readRoot(QXmlStreamReader& r, bool forImport, SceneList& scenes, ReadResult& result)
{
    SceneReader reader(r);
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (token == QXmlStreamReader::EndElement)
            return;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Repeated "SceneData" elements add up in the same list. For an import the condition below
        // stops at forImport, so the current scene's slot is left untouched.
        if (is(r, ELEMENT_SCENEDATA))
            reader.readSceneData(scenes);
        else if (forImport || !reader.readCurrentElement(scenes, result))
            reader.readUnknownElement();  // "Header", "Version", anything unknown
    }
}

}  // namespace

ReadResult readSceneFile(QIODevice* device, bool forImport, SceneList& scenes)
{
    ReadResult result;
    // The list must have its full length beforehand; it is indexed here and never grown.
    if (!device || scenes.size() != kSceneCount) {
        result.ok = false;
        return result;
    }
    // Declared before the reader, so that it is destroyed after it.
    TextRunLimit limited(device);
    QXmlStreamReader r(&limited);
    // The loop goes on after the root has been read, so that broken content behind the root's end
    // tag also counts as an error.
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Raising an error makes atEnd() true, which ends the loop and turns the result to not ok.
        if (is(r, ELEMENT_XJFILE))
            readRoot(r, forImport, scenes, result);
        else
            r.raiseError(QCoreApplication::translate("SceneMemory", STR_THE_FILE_IS_NOT_AN_XJFILE));
    }
    result.ok = !r.hasError();
    return result;
}

SceneFileOpen openSceneFileForReading(const QString& path, QFile& file)
{
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return SceneFileOpen::Failed;
    struct stat st {};
    // The descriptor is examined, not the path, so the checks hold for the very file that is read
    // later even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return SceneFileOpen::NotAFile;
    }
    // A file of exactly 16 MiB, 16777216 bytes, is still accepted; one byte more is refused.
    if (st.st_size > kMaxSceneFileBytes) {
        ::close(fd);
        return SceneFileOpen::TooLarge;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Up to here the descriptor belongs to this function and each failing return closes it. With
    // AutoCloseHandle a successful open hands it to `file`, which closes it from then on.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return SceneFileOpen::Failed;
    }
    return SceneFileOpen::Opened;
}

}  // namespace NS_SceneMemory
