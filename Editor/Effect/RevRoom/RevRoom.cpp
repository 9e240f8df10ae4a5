/*
 * Ties the shared reverb plug-in base to the room editor and component id.
 */
#include "RevRoom.h"

#include "HmxEditor/HmxReverbEditor.h"

#include "PaneClassIds.h"

RevRoom::RevRoom() : HmxReverbPluginBase(Ostrel::kRevRoomComponentId, 1) {}

HmxEditor* RevRoom::makeEditor(QWidget* parent) { return new HmxReverbRoomEditor(parent); }
