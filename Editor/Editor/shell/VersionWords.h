// Version texts packed into the update check's version words: up to three
// numbers, one byte each from the top (1.0.4 is 0x01000400).
#pragma once

#include <QString>
#include <QtGlobal>

namespace NS_VersionWords {

// The first `numbers` dot-separated numbers of `text`. Each number is read
// up to its first letter ("2b" is 2; no number is 0) and masked to its
// byte; numbers the text does not have are 0.
quint32 packVersion(const QString& text, int numbers);
// A firmware text as the device reports it ("V1.02"): the two numbers after
// the "V" of the first "V<digit>.<digit>", or of the whole text without one.
quint32 packFirmwareVersion(const QString& text);

}  // namespace NS_VersionWords
