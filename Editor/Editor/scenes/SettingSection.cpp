/*
 * Writes the settings record as a run of empty elements and reads the section's children back into
 * the record and the scene list. The reading loop offers a start tag to the scene reader first,
 * then to the record, and skips it when neither takes it. Both directions use the same name
 * constants, so a rename in the header changes writing and reading together and makes older
 * settings unreadable. The handlers share one stream reader and must leave it on the end tag of
 * the element they took.
 */
#include "SettingSection.h"

#include "SceneCodec.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace NS_SceneMemory {

namespace {

void writePoint(QXmlStreamWriter& w, const QString& element, const QPoint& p)
{
    // QXmlStreamWriter accepts attributes after an empty element until something else is written,
    // so they must follow directly.
    w.writeEmptyElement(element);
    w.writeAttribute(ATTRIBUTE_X, QString::number(p.x()));
    w.writeAttribute(ATTRIBUTE_Y, QString::number(p.y()));
}

void writePair(QXmlStreamWriter& w, const char* element, const char* first, int a, const char* second, int b)
{
    w.writeEmptyElement(element);
    w.writeAttribute(first, QString::number(a));
    w.writeAttribute(second, QString::number(b));
}

int number(const QXmlStreamAttributes& a, const char* attribute)
{
    return NS_SceneCodec::readNumber(a.value(QLatin1String(attribute)));
}

// One of the record's elements, read to its end; false for any other.
bool readRecordElement(QXmlStreamReader& r, SettingData& record)
{
    // Taken while the reader still stands on the start tag; the skip below moves it on.
    const QStringRef name = r.name();
    const QXmlStreamAttributes a = r.attributes();
    if (name == QLatin1String(ELEMENT_VIEW)) {
        record.viewMode = number(a, ATTRIBUTE_MODE);
        record.outputChannel = number(a, ATTRIBUTE_OUTCH);
    } else if (name == QLatin1String(ELEMENT_AURELX)) {
        record.reverbPos = QPoint(number(a, ATTRIBUTE_X), number(a, ATTRIBUTE_Y));
    } else if (name == QLatin1String(ELEMENT_MOUSE_CONTROL)) {
        record.knobMode = number(a, ATTRIBUTE_KNOB);
        record.sliderMode = number(a, ATTRIBUTE_SLIDER);
    } else if (name == QLatin1String(ELEMENT_LAYOUT)) {
        record.digitalMode = number(a, ATTRIBUTE_DIGITAL_MODE);
        record.samplingFrequency = number(a, ATTRIBUTE_FS);
    } else {
        return false;
    }
    // Even an empty element yields an end tag. Left unread, it would reach the loop of
    // readSettingSection() and end the section after the first record element.
    r.skipCurrentElement();
    return true;
}

}  // namespace

void writeSettingRecord(QXmlStreamWriter& w, const SettingData& record)
{
    writePair(w, ELEMENT_VIEW, ATTRIBUTE_MODE, record.viewMode, ATTRIBUTE_OUTCH, record.outputChannel);
    writePoint(w, ELEMENT_AURELX, record.reverbPos);
    writePair(w, ELEMENT_MOUSE_CONTROL, ATTRIBUTE_KNOB, record.knobMode, ATTRIBUTE_SLIDER, record.sliderMode);
    writePair(w, ELEMENT_LAYOUT, ATTRIBUTE_DIGITAL_MODE, record.digitalMode, ATTRIBUTE_FS, record.samplingFrequency);
    writePoint(w, QString::fromLatin1(ELEMENT_FX).arg(0), record.getStripChPos(0));
}

ReadResult readSettingSection(QXmlStreamReader& r, SceneList& scenes, SettingData& record)
{
    ReadResult result;
    // A list of the wrong length is refused before the reader moves, so neither output is touched.
    if (scenes.size() != kSceneCount) {
        result.ok = false;
        return result;
    }
    SceneReader reader(r);
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        // Handled elements have consumed their own end tags, so this one closes the section
        // itself.
        if (token == QXmlStreamReader::EndElement)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String(ELEMENT_SCENEDATA))
            reader.readSceneData(scenes);
        else if (!reader.readCurrentElement(scenes, result) && !readRecordElement(r, record))
            reader.readUnknownElement();  // "FX0" too: written for the effect windows, never read back
    }
    // Input that stops early also counts as an error here, as the stream reader reports a
    // premature end.
    result.ok = !r.hasError();
    return result;
}

}  // namespace NS_SceneMemory
