// The texts of a scene file turned into bytes and numbers: base64 that
// skips foreign characters, decimal attributes, and the status blocks
// refitted to the sizes this application uses. Pure functions.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringRef>

namespace NS_SceneCodec {

// The bytes of base64 text. Every character outside "A-Z a-z 0-9 + /" is
// skipped, padding and line breaks included; a trailing group of two or
// three characters gives one or two bytes. Stops after `limit` bytes
// (negative: no limit).
QByteArray decodeBase64(const QStringRef& text, int limit = -1);
// At most how many bytes `chars` characters of base64 give (a bound).
qint64 decodedSizeBound(qint64 chars);
// How many base64 characters (padding left out) hold `bytes` bytes.
qint64 encodedLength(qint64 bytes);
inline QByteArray decodeBase64(const QString& text, int limit = -1) { return decodeBase64(QStringRef(&text), limit); }
// Standard alphabet with "=" padding, one line.
QString encodeBase64(const QByteArray& bytes);

// A decimal integer; 0 when the text is not one (or does not fit an int).
int readNumber(const QStringRef& text);

// Exactly `size` bytes: cut, or padded with 0.
QByteArray fitted(const QByteArray& bytes, int size);

// The mute status of `chSz` channels by `outChSz` mixes in base64: the
// kMuteStatusSize-byte block, refitted to 30 channels of 4 mixes (unused
// places 1) unless the counts already give that size. Empty (no block)
// when a count is not positive or the text is empty.
QByteArray muteStatusBlock(int chSz, int outChSz, const QStringRef& text);
// One byte per strip: the kStripStatusSize-byte block, refitted likewise.
QByteArray stripStatusBlock(int chSz, const QStringRef& text);

}  // namespace NS_SceneCodec
