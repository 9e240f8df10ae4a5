// The scene memory's part of the settings file, inside "Dev":
//
//   <SceneData>..</SceneData> <CurrentScene>..</CurrentScene> <CurrentData>..</CurrentData>
//   <View mode= outCh=/> <AurelX x= y=/> <MouseControl Knob= Slider=/>
//   <Layout DigitalMode= fs=/> <FX0 x= y=/>
//
// The scene elements are those of the scene file. Pure reading and
// writing, as there.
#pragma once

#include "SceneFile.h"
#include "SettingData.h"

namespace NS_SceneMemory {

inline constexpr char ELEMENT_VIEW[] = "View";
inline constexpr char ELEMENT_AURELX[] = "AurelX";
inline constexpr char ELEMENT_MOUSE_CONTROL[] = "MouseControl";
inline constexpr char ELEMENT_LAYOUT[] = "Layout";
inline constexpr char ELEMENT_FX[] = "FX%1";
inline constexpr char ATTRIBUTE_MODE[] = "mode";
inline constexpr char ATTRIBUTE_OUTCH[] = "outCh";
inline constexpr char ATTRIBUTE_X[] = "x";
inline constexpr char ATTRIBUTE_Y[] = "y";
inline constexpr char ATTRIBUTE_KNOB[] = "Knob";
inline constexpr char ATTRIBUTE_SLIDER[] = "Slider";
inline constexpr char ATTRIBUTE_DIGITAL_MODE[] = "DigitalMode";
inline constexpr char ATTRIBUTE_FS[] = "fs";

// The empty elements of the record, in their order.
void writeSettingRecord(QXmlStreamWriter& writer, const SettingData& record);

// Reads the children of "Dev" (the reader on its start tag) until its end
// tag: scenes into `scenes` (slots not cleared first), the current data
// into slot 21, the record's elements into `record` (a missing attribute
// is 0). An XML error ends the reading with what was read (result.ok
// false); a scene cut off by it is not kept.
ReadResult readSettingSection(QXmlStreamReader& reader, SceneList& scenes, SettingData& record);

}  // namespace NS_SceneMemory
