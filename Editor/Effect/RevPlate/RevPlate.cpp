/*
 * Ties the shared reverb plug-in base to the plate editor and component id.
 */
#include "RevPlate.h"

#include "HmxEditor/HmxReverbEditor.h"

#include "PaneClassIds.h"

RevPlate::RevPlate() : HmxReverbPluginBase(Ostrel::kRevPlateComponentId, 2) {}

HmxEditor* RevPlate::makeEditor(QWidget* parent) { return new HmxReverbPlateEditor(parent); }
