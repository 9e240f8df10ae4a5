// The fonts the application asks for by family are the maker's own and are
// not installed here; this is the one place that picks their stand-ins.
#pragma once

#include <QFont>
#include <QString>

namespace NS_AppFonts {
inline constexpr char KORVANE_EBM7_BOLD[] = "Korvane EBM7 Bold";
inline constexpr char KORVANE_EBM7_REG[] = "Korvane EBM7 Regular";
inline constexpr char KORVANE_EBM8_EXP[] = "Korvane EBM8 Expanded";
inline constexpr char KORVANE_EBM8_REG[] = "Korvane EBM8 Regular";
inline constexpr char KORVANE_EBM10_BOLD[] = "Korvane EBM10 Bold";

// The fonts of every page and control, made by the first main window
// (plain default fonts until then). The main window names them too.
extern QFont fontEbm7Bold;
extern QFont fontEbm7Reg;
extern QFont fontEbm8Exp;
extern QFont fontEbm8Reg;
extern QFont fontEbm10Bold;

// When `family` is not installed and has a stand-in, turns `font` into the
// stand-in at a pixel size that fits the layouts made for the family's
// `size`. Anything else leaves the font as it is.
void applyFallback(QFont& font, const QString& family, int size);
}  // namespace NS_AppFonts
