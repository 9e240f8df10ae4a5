/*
 * Ties the shared reverb plug-in base to the hall editor and component id.
 */
#include "RevHall.h"

#include "HmxEditor/HmxReverbEditor.h"

#include "PaneClassIds.h"

RevHall::RevHall() : HmxReverbPluginBase(Ostrel::kRevHallComponentId, 0) {}

HmxEditor* RevHall::makeEditor(QWidget* parent) { return new HmxReverbHallEditor(parent); }
