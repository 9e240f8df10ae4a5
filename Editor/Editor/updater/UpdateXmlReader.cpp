/*
 * Walks the update description once with a forward-only XML stream and keeps an item for each
 * offer newer than what is installed. The constructor picks the matching os elements, readOs hands
 * each updater element to the firmware or software reader, and that one compares versions before
 * readItem collects the file, the notes and the flags. A reader must consume its element up to the
 * end tag, or the caller's loop would take the children for siblings. Attributes belong to the
 * current start tag, so they are copied before the stream moves on.
 */
#include "UpdateXmlReader.h"

#include <QLocale>
#include <QXmlStreamReader>

namespace {

const QString TAG_OS = QStringLiteral("os");
const QString ATT_TYPE = QStringLiteral("type");
const char* const OSTypeItem[] = {"mac", "mac64"};
const QString TAG_updatefile = QStringLiteral("updater");
const QString fileTypeFirmware = QStringLiteral("firmware");
const QString fileTypeSoftware = QStringLiteral("software");
const QString ATT_key = QStringLiteral("key");
const char* const AppItem[] = {"Tools", "Driver"};
// The order must match BOOT, MAIN and SUB in VERSIONS, because chkFirmVer uses one index for both.
const char* const FirmItem[] = {"Boot", "Main", "Sub"};
const QString ATT_ver = QStringLiteral("ver");
const QString ATT_name = QStringLiteral("name");
const QString TAG_URL = QStringLiteral("file");
const QString TAG_releaseNoteURL = QStringLiteral("releaseNotes");
const QString ATT_lang = QStringLiteral("lang");
const QString TAG_Flag = QStringLiteral("flag");
const QString TAG_PackNo = QStringLiteral("packNo");
const QString TAG_Group = QStringLiteral("group");
const QString TAG_No = QStringLiteral("no");
const QString TAG_Order = QStringLiteral("order");
const QString TAG_Manual = QStringLiteral("manual");
// The position of an entry is its case number in readFlag, so a new condition needs a new case and
// a higher loop bound there.
const char* const kConditions[] = {"gt", "ge", "lt", "le", "eq"};

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString attr(const QXmlStreamReader& xml, const QString& name)
{
    return xml.attributes().value(name).toString();
}

// The text of an element; a child element inside it is skipped.
QString text(QXmlStreamReader& xml) { return xml.readElementText(QXmlStreamReader::SkipChildElements); }

}  // namespace

// The vector would free only the pointers, so the items are deleted here. An item must therefore
// be in one list only.
UpdateItemList::~UpdateItemList()
{
    for (UpdateItem* item : *this)
        delete item;
}

// [1, 4] and [4, 7] share 4 and give true; an empty list on either side gives false.
bool ItemData::isContainSameNo(const QList<int>& a, const QList<int>& b)
{
    for (int n : a)
        if (b.contains(n))
            return true;
    return false;
}

// QMap iterates in ascending key order, so the lowest common group decides. With a = {1: 5, 3: 2}
// and b = {3: 1, 4: 9} the match is group 3, giving orderA 2 and orderB 1. Without a match the
// outputs keep their old values, so callers must test the result first.
bool ItemData::isSameGroup(const QMap<int, int>& a, const QMap<int, int>& b, int* orderA, int* orderB)
{
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        auto other = b.constFind(it.key());
        if (other == b.cend())
            continue;
        if (orderA)
            *orderA = it.value();
        if (orderB)
            *orderB = other.value();
        return true;
    }
    return false;
}

// "de_DE" gives "de"; a name without an underscore, such as "C", is returned whole.
QString UpdateXmlReader::systemLanguage()
{
    const QString name = QLocale().name();
    const int cut = name.indexOf(QLatin1Char('_'));
    return cut < 0 ? name : name.left(cut);
}

// "01020000" gives 0x01020000, that is 1.2.0.0. Dotted text, an empty string or a value beyond 32
// bits fails to parse and gives 0, which can never count as newer in the strict comparisons of
// this reader.
quint32 UpdateXmlReader::hexVersion(const QString& text)
{
    bool ok = false;
    const quint32 v = text.trimmed().toUInt(&ok, 16);
    return ok ? v : 0;
}

// Only a strictly higher version counts, so an equal one gives false. index is set as soon as the
// part name is known, even if the part is not newer; an unknown name leaves it untouched.
bool UpdateXmlReader::chkFirmVer(const QString& part, const QString& ver, const VERSIONS& installed, int* index)
{
    for (int i = 0; i < 3; ++i) {
        if (!sameText(part, QLatin1String(FirmItem[i])))
            continue;
        if (index)
            *index = i;
        return hexVersion(ver) > installed[i];
    }
    return false;
}

// The number is what follows the three letters of "ver": "ver2" gives 2, while a bare "ver" gives
// no number and so 0. For software, 1 is the driver and 2 the application, in step with the
// comparison in readSoftware. The range checks keep the array index within bounds.
quint32 UpdateXmlReader::getVer(const QString& versionElement, const VERSIONS& installed, bool isFirmware)
{
    bool ok = false;
    const int n = versionElement.mid(3).toInt(&ok, 10);
    if (!ok || n < 1)
        return 0;
    if (isFirmware)
        return n <= 3 ? installed[n - 1] : 0;
    if (n == 1)
        return installed[VERSIONS::DRIVER];
    if (n == 2)
        return installed[VERSIONS::APPLICATION];
    return 0;
}

UpdateXmlReader::UpdateXmlReader(const QByteArray& document, const VERSIONS& installed)
    : installed_(installed), language_(systemLanguage())
{
    QXmlStreamReader xml(document);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != TAG_OS)
            continue;
        const QString type = attr(xml, ATT_TYPE);
        const bool wanted = is64bitOS() ? sameText(type, QLatin1String(OSTypeItem[1]))
                                        : sameText(type, QLatin1String(OSTypeItem[0]));
        if (wanted)
            readOs(xml);
        else
            xml.skipCurrentElement();
    }
    // Reading stops at the first error, but items found before it stay in the list, so a caller
    // must ask isReadable before relying on the contents.
    readable_ = !xml.hasError();
}

void UpdateXmlReader::readOs(QXmlStreamReader& xml)
{
    while (xml.readNextStartElement()) {
        if (xml.name() != TAG_updatefile) {
            xml.skipCurrentElement();
            continue;
        }
        const QString type = attr(xml, ATT_TYPE);
        if (sameText(type, fileTypeFirmware))
            readFirmware(xml);
        else if (sameText(type, fileTypeSoftware))
            readSoftware(xml);
        else
            xml.skipCurrentElement();
    }
}

void UpdateXmlReader::readSoftware(QXmlStreamReader& xml)
{
    const QString key = attr(xml, ATT_key);
    const QString ver = attr(xml, ATT_ver);
    const QString name = attr(xml, ATT_name);
    QStringList active;
    bool candidate = false;
    if (sameText(key, QLatin1String(AppItem[1]))) {
        candidate = hexVersion(ver) > installed_[VERSIONS::DRIVER];
    } else if (sameText(key, QLatin1String(AppItem[0]))) {
        // ver1 is compared with installed_[3], the driver, and ver2 with installed_[4], the
        // application. One newer part is enough to offer the package, and active remembers which
        // parts were newer so that readItem reads only their flags.
        for (int j = 1; j <= 2; ++j) {
            const QString element = ATT_ver + QString::number(j);
            if (hexVersion(attr(xml, element)) > installed_[2 + j])
                active << element;
        }
        candidate = !active.isEmpty();
    }
    if (!candidate) {
        xml.skipCurrentElement();
        return;
    }
    // The item belongs to this method until push_back hands it to the list, hence the delete when
    // no file was found.
    auto* item = new UpdateItem;
    readItem(xml, active, false, *item);
    if (item->file.isEmpty()) {
        delete item;
        return;
    }
    item->data.name = name.isEmpty() ? key : name;
    item->version = ver;
    push_back(item);
}

// A key without "+" names one part and uses the plain ver attribute; active then stays empty, so
// only flags directly below the element count. A joined key pairs its parts with ver1, ver2 and so
// on by position. For "Boot+Main+Sub" with Boot and Sub newer, active is ver1 and ver3, and the
// default name is "Firmware (Boot/Sub)".
void UpdateXmlReader::readFirmware(QXmlStreamReader& xml)
{
    const QString key = attr(xml, ATT_key);
    const QString name = attr(xml, ATT_name);
    QStringList active;
    QString itemName = name;
    QString version;
    if (!key.contains(QLatin1Char('+'))) {
        version = attr(xml, ATT_ver);
        if (!chkFirmVer(key, version, installed_)) {
            xml.skipCurrentElement();
            return;
        }
        if (itemName.isEmpty())
            itemName = key;
    } else {
        // Empty parts are dropped before the numbering: in "Boot++Sub" the version of Sub is ver2.
        const QStringList parts = key.split(QLatin1Char('+'), Qt::SkipEmptyParts);
        QStringList newerNames;
        QStringList newerVersions;
        for (int k = 1; k <= parts.size(); ++k) {
            const QString element = ATT_ver + QString::number(k);
            const QString value = attr(xml, element);
            if (!chkFirmVer(parts[k - 1], value, installed_))
                continue;
            active << element;
            newerNames << parts[k - 1];
            newerVersions << value;
        }
        if (active.isEmpty()) {
            xml.skipCurrentElement();
            return;
        }
        if (itemName.isEmpty())
            itemName = QStringLiteral("Firmware (") + newerNames.join(QLatin1Char('/')) + QLatin1Char(')');
        version = newerVersions.join(QLatin1Char('/'));
    }
    auto* item = new UpdateItem;
    readItem(xml, active, true, *item);
    if (item->file.isEmpty()) {
        delete item;
        return;
    }
    item->data.name = itemName;
    item->data.isFirmware = true;
    item->version = version;
    push_back(item);
}

// File and notes are taken from entries without a language or in the user's language, a later one
// replacing an earlier one. English text is held apart and used only after the loop, so its place
// in the document does not matter.
void UpdateXmlReader::readItem(QXmlStreamReader& xml, const QStringList& active, bool isFirmware, UpdateItem& item)
{
    QString englishFile;
    QString englishNotes;
    while (xml.readNextStartElement()) {
        const QStringRef name = xml.name();
        if (name == TAG_URL || name == TAG_releaseNoteURL) {
            // Both targets are chosen before text() advances the stream, because name refers to
            // the reader's current element.
            QString& target = name == TAG_URL ? item.file : item.releaseNotes;
            QString& english = name == TAG_URL ? englishFile : englishNotes;
            const QString lang = attr(xml, ATT_lang);
            const QString value = text(xml);
            if (lang.isEmpty() || sameText(lang, language_))
                target = value;
            else if (sameText(lang, QLatin1String("en")))
                english = value;
        } else if (name == TAG_Flag) {
            // Such a flag belongs to no numbered version, so its condition is tested against 0:
            // "gt" can never hold, and "lt" holds for any value above 0.
            readFlag(xml, 0, item.data);
        } else if (active.contains(name.toString())) {
            // Only the version elements found newer get here; the others fall to the last branch
            // and are skipped together with their flags.
            const quint32 installed = getVer(name.toString(), installed_, isFirmware);
            while (xml.readNextStartElement()) {
                if (xml.name() == TAG_Flag)
                    readFlag(xml, installed, item.data);
                else
                    xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    if (item.file.isEmpty())
        item.file = englishFile;
    if (item.releaseNotes.isEmpty())
        item.releaseNotes = englishNotes;
}

// The first condition present, in table order, decides alone, and a flag without one applies. With
// 0x01020000 installed, ge="01020000" applies and gt="01020000" does not. A flag that does not
// apply is still skipped to its end tag, so the stream stays in step.
void UpdateXmlReader::readFlag(QXmlStreamReader& xml, quint32 installed, ItemData& data)
{
    bool applies = true;
    const QXmlStreamAttributes attrs = xml.attributes();
    for (int c = 0; c < 5; ++c) {
        const QString condition = QLatin1String(kConditions[c]);
        if (!attrs.hasAttribute(condition))
            continue;
        const quint32 x = hexVersion(attrs.value(condition).toString());
        switch (c) {
        case 0: applies = installed > x; break;
        case 1: applies = installed >= x; break;
        case 2: applies = installed < x; break;
        case 3: applies = installed <= x; break;
        default: applies = installed == x; break;
        }
        break;
    }
    if (applies)
        readFlagCore(xml, data);
    else
        xml.skipCurrentElement();
}

// Results add up over all the flags that apply to an item. A pack number that does not parse
// leaves both the list and its flag bit alone, while the mere presence of the manual element sets
// its bit.
void UpdateXmlReader::readFlagCore(QXmlStreamReader& xml, ItemData& data)
{
    while (xml.readNextStartElement()) {
        if (xml.name() == TAG_PackNo) {
            bool ok = false;
            const int n = text(xml).trimmed().toInt(&ok, 10);
            if (ok) {
                data.packNo.append(n);
                data.flags |= ItemData::FLAG_PACKNO;
            }
        } else if (xml.name() == TAG_Group) {
            readGroup(xml, data);
        } else if (xml.name() == TAG_Manual) {
            data.flags |= ItemData::FLAG_MANUAL;
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
}

// Number and order may come in either sequence; the pair is stored once both are known. -1 marks a
// missing value, so a group that lacks one of them adds nothing.
void UpdateXmlReader::readGroup(QXmlStreamReader& xml, ItemData& data)
{
    int no = -1;
    int order = -1;
    while (xml.readNextStartElement()) {
        const bool isNo = xml.name() == TAG_No;
        if (!isNo && xml.name() != TAG_Order) {
            xml.skipCurrentElement();
            continue;
        }
        bool ok = false;
        const int value = text(xml).trimmed().toInt(&ok, 10);
        if (!ok)
            continue;
        (isNo ? no : order) = value;
        if (no != -1 && order != -1 && value != -1) {
            // The first order given for a group number stands: group 2 with order 1 is not changed
            // by a later group 2 with order 5.
            if (!data.group.contains(no))
                data.group.insert(no, order);
            data.flags |= ItemData::FLAG_GROUP;
        }
    }
}
