/*
 * Decodes the base64 and decimal texts of a scene file, and turns status data of other dimensions
 * into the fixed blocks used here. Bad input is not reported: foreign characters are skipped,
 * short data is filled up and long data cut. The two block functions rest on decodeBase64 and pass
 * it a limit, so no more is decoded than they copy.
 */
#include "SceneCodec.h"

#include "SceneData.h"

#include <algorithm>
#include <climits>

namespace {

// The 6-bit value of a base64 character, -1 for any other character.
int sextet(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return u - 'A';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 26;
    if (u >= '0' && u <= '9')
        return u - '0' + 52;
    if (u == '+')
        return 62;
    if (u == '/')
        return 63;
    return -1;
}

// Byte `pos` of decoded data that was meant to hold `total` bytes: 0
// where the text ran short.
char byteAt(const QByteArray& decoded, qint64 pos)
{
    return pos < decoded.size() ? decoded.at(static_cast<int>(pos)) : char(0);
}

// How many decoded bytes a refit may read: never more than the text can
// give, so huge counts cost nothing.
int decodeLimit(qint64 wanted, const QStringRef& text)
{
    return static_cast<int>(std::min(wanted, NS_SceneCodec::decodedSizeBound(text.size())));
}

}  // namespace

namespace NS_SceneCodec {

qint64 decodedSizeBound(qint64 chars)
{
    // The added 3 covers a trailing group, so the bound can be too high but not too low: 5
    // characters give 6. Dividing first keeps large counts from overflowing.
    return chars < 0 ? 0 : chars / 4 * 3 + 3;
}

qint64 encodedLength(qint64 bytes)
{
    // Rounds up: 1, 2 and 3 bytes need 2, 3 and 4 characters.
    return bytes <= 0 ? 0 : (bytes * 4 + 2) / 3;
}

QByteArray decodeBase64(const QStringRef& text, int limit)
{
    QByteArray out;
    const qint64 bound = decodedSizeBound(text.size());
    // The smaller of limit and bound, so a large limit on a short text reserves little.
    out.reserve(static_cast<int>(limit >= 0 ? std::min<qint64>(limit, bound) : std::min<qint64>(bound, INT_MAX)));
    unsigned int bits = 0;
    int count = 0;
    for (const QChar c : text) {
        if (limit >= 0 && out.size() >= limit)
            break;
        const int v = sextet(c);
        if (v < 0)
            continue;
        bits = (bits << 6) | static_cast<unsigned int>(v);
        if (++count == 4) {
            const char group[3] = {char(bits >> 16), char(bits >> 8), char(bits)};
            out.append(group, 3);
            bits = 0;
            count = 0;
        }
    }
    // Two characters hold one byte, three hold two.
    if (count == 2)
        out.append(char(bits >> 4));
    else if (count == 3) {
        // Three characters hold 18 bits: the upper 16 are the two bytes, the last two are dropped.
        out.append(char(bits >> 10));
        out.append(char(bits >> 2));
    }
    // A whole group may overshoot the limit: with a limit of 4 the second group brings 6 bytes,
    // and two are cut here.
    if (limit >= 0 && out.size() > limit)
        out.truncate(limit);
    return out;
}

QString encodeBase64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

int readNumber(const QStringRef& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

QByteArray fitted(const QByteArray& bytes, int size)
{
    QByteArray out = bytes.left(size);
    if (out.size() < size)
        out.append(QByteArray(size - out.size(), char(0)));
    return out;
}

QByteArray muteStatusBlock(int chSz, int outChSz, const QStringRef& text)
{
    using namespace NS_SceneMemory;
    if (chSz <= 0 || outChSz <= 0 || text.isEmpty())
        return QByteArray();
    // Multiplied in 64 bits, since two large counts would overflow an int.
    const qint64 total = static_cast<qint64>(chSz) * outChSz;
    if (total == kMuteStatusSize)
        return fitted(decodeBase64(text, kMuteStatusSize), kMuteStatusSize);
    const int mixes = std::min(outChSz, kMuteMixes);
    const int channels = std::min(chSz, kMuteChannels);
    // The last byte any mix copied from, plus one.
    const qint64 needed = std::min(total, static_cast<qint64>(mixes - 1) * chSz + channels);
    const QByteArray decoded = decodeBase64(text, decodeLimit(needed, text));
    // Places beyond the file's counts keep this 1, while places the counts cover but the text does
    // not reach become 0 through byteAt.
    QByteArray block(kMuteStatusSize, char(1));
    // The row length changes from chSz to 30: with 32 channels, channel 3 of mix 1 moves from byte
    // 35 to byte 33.
    for (int mix = 0; mix < mixes; ++mix)
        for (int ch = 0; ch < channels; ++ch)
            block[mix * kMuteChannels + ch] = byteAt(decoded, static_cast<qint64>(mix) * chSz + ch);
    return block;
}

QByteArray stripStatusBlock(int chSz, const QStringRef& text)
{
    using namespace NS_SceneMemory;
    if (chSz <= 0 || text.isEmpty())
        return QByteArray();
    if (chSz == kStripStatusSize)
        return fitted(decodeBase64(text, kStripStatusSize), kStripStatusSize);
    // Of 40 strips the first 28 are kept; with 20 the last 8 places stay 1.
    const int strips = std::min(chSz, kStripStatusSize);
    const QByteArray decoded = decodeBase64(text, strips);
    QByteArray block(kStripStatusSize, char(1));
    for (int i = 0; i < strips; ++i)
        block[i] = byteAt(decoded, i);
    return block;
}

}  // namespace NS_SceneCodec
