/*
 * Splits a version text at its dots and shifts each number into a byte of its own, from the top
 * byte down; the firmware form first finds where the numbers begin, then uses the same packing for
 * two of them.
 */
#include "VersionWords.h"

#include <QRegExp>

namespace NS_VersionWords {

quint32 packVersion(const QString& text, int numbers)
{
    static const QRegExp kLetter(QStringLiteral("[A-Za-z]"));
    QString rest = text;
    quint32 word = 0;
    int shift = 24;
    for (int i = 0; i < numbers && shift >= 0; ++i, shift -= 8) {
        const int dot = rest.indexOf(QLatin1Char('.'));
        QString number = dot < 0 ? rest : rest.left(dot);
        const int letter = kLetter.indexIn(number);
        if (letter >= 0)
            number.truncate(letter);
        bool ok = false;
        const uint value = number.toUInt(&ok);
        if (ok)
            word |= (value & 0xFFu) << shift;
        // Past the last number nothing is left: "1.2" is 1.2.0, not 1.2.2.
        rest = dot < 0 ? QString() : rest.mid(dot + 1);
    }
    return word;
}

quint32 packFirmwareVersion(const QString& text)
{
    static const QRegExp kVersion(QStringLiteral("V[0-9].[0-9]"));
    const int at = kVersion.indexIn(text);
    // Skips the "V" itself. Left in, it would cut the first number to nothing, and "V1.02" would
    // give 0x00020000.
    return packVersion(at < 0 ? text : text.mid(at + 1), 2);
}

}  // namespace NS_VersionWords
