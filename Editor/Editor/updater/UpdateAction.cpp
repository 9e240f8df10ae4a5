/*
 * Keeps the parent in a QPointer, which becomes null when the widget is destroyed.
 */
#include "UpdateAction.h"

#include <QWidget>

UpdateAction::UpdateAction(QWidget* parentWidget) : parentWidget_(parentWidget) {}
