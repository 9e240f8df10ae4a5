// Painters of the larger images, shared by the catalogue.
#pragma once

#include "Paint.h"

namespace art {

// Glyphs drawn with lines rather than text.
void headphoneGlyph(QPainter& p, const QRect& r, const QColor& c);
void chainGlyph(QPainter& p, const QRect& r, const QColor& c);
void powerGlyph(QPainter& p, const QRect& r, const QColor& c);
void closeGlyph(QPainter& p, const QRect& r, const QColor& c);
void minimiseGlyph(QPainter& p, const QRect& r, const QColor& c);
void menuGlyph(QPainter& p, const QRect& r, const QColor& c);
void downArrowGlyph(QPainter& p, const QRect& r, const QColor& c);
void arrowGlyph(QPainter& p, const QRect& r, const QColor& c, bool left);

// The mixer page.
void channelPairBackground(QPainter& p, const Frame& f);
void stripGap(QPainter& p, const Frame& f);
void effectModuleBackground(QPainter& p, const Frame& f);
void phantomBackground(QPainter& p, const Frame& f);
void phantomLed(QPainter& p, const Frame& f);
void inputIcon(QPainter& p, const Frame& f, int kind);  // 0 mic, 1 line, 2 digital
// Channel groups over the strips for a layout kind 0..6.
void channelNameBar(QPainter& p, const Frame& f, int kind);
// Meter bridge background for a layout kind 0..6.
void meterBridgeBackground(QPainter& p, const Frame& f, int kind);
void dawMasterBackground(QPainter& p, const Frame& f, bool meterView);
void stripScrollBackground(QPainter& p, const Frame& f);
void scrollHandle(QPainter& p, const Frame& f, const QColor& c);
void outputTab(QPainter& p, const Frame& f);

// Pages and windows.
void toolBarBackground(QPainter& p, const Frame& f);
void aboutBackground(QPainter& p, const Frame& f);
void pulldownBackground(QPainter& p, const Frame& f);
void pulldownRow(QPainter& p, const Frame& f);
void applicationIcon(QPainter& p, const Frame& f);
void arrowCursor(QPainter& p, const Frame& f);

// The scene store and import dialogs and the setup page.
void sceneAndSetupArt(std::vector<Item>& items);

}  // namespace art
