// The update description: an XML document listing, per operating system,
// the firmware parts, the driver and the tools package on offer. The reader
// keeps the entries that are newer than what is installed. Pure logic over
// bytes, the installed versions and the language; no user interface.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

class QXmlStreamReader;

// What decides an item's selection; copied on its own into the dialog and
// the update steps.
struct ItemData {
    enum : quint32 { FLAG_PACKNO = 1, FLAG_GROUP = 2, FLAG_MANUAL = 4 };

    quint32 flags = 0;
    QList<int> packNo;    // document order, duplicates kept
    QMap<int, int> group;  // group number -> order in that group
    bool isFirmware = false;
    QString name;

    bool isManual() const { return flags & FLAG_MANUAL; }
    bool hasPackNo() const { return flags & FLAG_PACKNO; }
    bool hasGroup() const { return flags & FLAG_GROUP; }

    static bool isContainSameNo(const QList<int>& a, const QList<int>& b);
    // The first group number (ascending) both have, with a's and b's order.
    static bool isSameGroup(const QMap<int, int>& a, const QMap<int, int>& b, int* orderA, int* orderB);
};

struct UpdateItem {
    QString version;  // as written; several firmware parts joined by "/"
    QString file;
    QString releaseNotes;
    ItemData data;
};

// Owns its items.
class UpdateItemList : public std::vector<UpdateItem*> {
public:
    UpdateItemList() = default;
    ~UpdateItemList();
    UpdateItemList(const UpdateItemList&) = delete;
    UpdateItemList& operator=(const UpdateItemList&) = delete;
};

class UpdateXmlReader : public UpdateItemList {
public:
    // Installed versions, one byte per dotted component from bit 24 down.
    struct VERSIONS {
        enum Index { BOOT = 0, MAIN = 1, SUB = 2, DRIVER = 3, APPLICATION = 4, COUNT = 5 };
        quint32 version[COUNT] = {0, 0, 0, 0, 0};
        quint32 operator[](int i) const { return version[i]; }
    };

    // Parses the whole document; the items kept are the updatable ones, in
    // document order. The language is the default locale's.
    UpdateXmlReader(const QByteArray& document, const VERSIONS& installed);

    // false when the document is not well-formed XML (garbage, cut short,
    // empty): it then says nothing about updates.
    bool isReadable() const { return readable_; }

    static bool is64bitOS() { return false; }
    // The default locale's name up to its first "_".
    static QString systemLanguage();
    static bool chkFirmVer(const QString& part, const QString& ver, const VERSIONS& installed, int* index = nullptr);
    static quint32 getVer(const QString& versionElement, const VERSIONS& installed, bool isFirmware);
    // A hexadecimal version text; 0 when it does not parse.
    static quint32 hexVersion(const QString& text);

private:
    void readOs(QXmlStreamReader& xml);
    void readSoftware(QXmlStreamReader& xml);
    void readFirmware(QXmlStreamReader& xml);
    void readItem(QXmlStreamReader& xml, const QStringList& active, bool isFirmware, UpdateItem& item);
    void readFlag(QXmlStreamReader& xml, quint32 installed, ItemData& data);
    void readFlagCore(QXmlStreamReader& xml, ItemData& data);
    void readGroup(QXmlStreamReader& xml, ItemData& data);

    VERSIONS installed_;
    QString language_;
    bool readable_ = false;
};
