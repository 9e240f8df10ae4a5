// The mixer page's backgrounds, drawn to the positions of its controls.
#include "Art.h"

#include <QPainterPath>

namespace art {

namespace {

// Channel groups shown left to right by each layout kind.
struct Group {
    const char* title;
    const char* shortName;  // prefix of a meter label
    int count;
};

const std::vector<std::vector<Group>>& layoutGroups()
{
    static const std::vector<std::vector<Group>> groups = {
        {{"ANALOG", "", 8}, {"ADAT A", "A", 8}, {"ADAT B", "B", 8}},
        {{"ANALOG", "", 8}, {"ADAT A", "A", 8}, {"S/PDIF B", "SB", 2}},
        {{"ANALOG", "", 8}, {"S/PDIF A", "SA", 2}, {"ADAT B", "B", 8}},
        {{"ANALOG", "", 8}, {"S/PDIF A", "SA", 2}, {"S/PDIF B", "SB", 2}},
        {{"ANALOG", "", 8}, {"ADAT A", "A", 4}, {"ADAT B", "B", 4}},
        {{"ANALOG", "", 8}, {"ADAT A", "A", 4}, {"S/PDIF B", "SB", 2}},
        {{"ANALOG", "", 8}, {"S/PDIF A", "SA", 2}, {"ADAT B", "B", 4}},
    };
    return groups;
}

constexpr int kStripPitch = 51;

// Marks of one input strip whose left edge is x0 (strip coordinates as the
// channel strips place their controls).
void stripMarks(QPainter& p, int x0)
{
    well(p, QRect(x0 + 9, 20, 12, 80));                        // meter
    knobScale(p, QRect(x0 + 11, 193, 28, 28), -150, 150, 11);  // reverb send
    text(p, QRect(x0 + 1, 178, 48, 9), "REV", 7, colour::labelDim);
    knobScale(p, QRect(x0 + 12, 248, 28, 28), -150, 150, 9);   // pan
    faderTrack(p, x0 + 39, 312, 450, 11);
    // 0 dB (level 103 of 127) on the fader's travel.
    p.fillRect(QRect(x0 + 27, 339, 6, 1), colour::label);
    well(p, QRect(x0 + 1, 482, 48, 10));                       // name
}

void columnPanel(QPainter& p, const QRect& r) { panel(p, QRectF(r), colour::panel, 2.0); }

}  // namespace

void channelPairBackground(QPainter& p, const Frame& f)
{
    p.fillRect(f.rect(), colour::back);
    columnPanel(p, QRect(0, 13, 100, 484));
    stripMarks(p, 0);
    stripMarks(p, kStripPitch);
}

void stripGap(QPainter& p, const Frame& f)
{
    p.fillRect(QRect(0, 0, 1, f.size.height()), colour::edge);
    p.fillRect(QRect(1, 0, 1, f.size.height()), colour::back);
    p.fillRect(QRect(2, 0, 1, f.size.height()), colour::edge);
}

void effectModuleBackground(QPainter& p, const Frame& f)
{
    panel(p, QRectF(f.rect()), colour::panelLight.darker(115), 2.0);
    p.setPen(colour::edge);
    p.drawLine(3, 23, f.size.width() - 4, 23);
}

void phantomBackground(QPainter& p, const Frame& f)
{
    p.fillRect(f.rect(), colour::panel);
    text(p, QRect(0, 0, 15, 10), "48V", 7, colour::label, Qt::AlignCenter, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(colour::well);
    p.drawEllipse(QRectF(3, 10, 9, 9));
}

void phantomLed(QPainter& p, const Frame& f)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    QRadialGradient g(QPointF(3.5, 3.5), 5.5);
    g.setColorAt(0.0, QColor(0xff, 0xc8, 0xb0));
    g.setColorAt(0.5, colour::red);
    g.setColorAt(1.0, colour::red.darker(170));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(f.rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void inputIcon(QPainter& p, const Frame& f, int kind)
{
    static const char* const names[] = {"MIC", "LINE", "DIGI"};
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c(10.5, 10.0);
    p.setPen(QPen(colour::label, 1.3));
    p.setBrush(colour::well);
    if (kind == 2) {
        p.drawRoundedRect(QRectF(c.x() - 7, c.y() - 6, 14, 12), 2, 2);
        p.setBrush(colour::label);
        p.drawEllipse(c, 2.0, 2.0);
    } else {
        p.drawEllipse(c, 8.0, 8.0);
        p.setBrush(colour::label);
        if (kind == 0) {
            for (const QPointF& d : {QPointF(-3.5, -2.0), QPointF(3.5, -2.0), QPointF(0, 3.5)})
                p.drawEllipse(c + d, 1.3, 1.3);
        } else {
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 3.5, 3.5);
        }
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    text(p, QRect(0, 20, f.size.width(), 10), names[kind], 8, colour::label, Qt::AlignCenter, true);
}

void channelNameBar(QPainter& p, const Frame& f, int kind)
{
    p.fillRect(f.rect(), colour::back);
    int first = 0;
    for (const Group& g : layoutGroups()[kind]) {
        const QRect r(first * kStripPitch, 0, g.count * kStripPitch - 2, f.size.height());
        panel(p, QRectF(r), colour::panelLight.darker(125), 2.0);
        text(p, r, g.title, 9, colour::label, Qt::AlignCenter, true);
        first += g.count;
    }
}

void meterBridgeBackground(QPainter& p, const Frame& f, int kind)
{
    p.fillRect(f.rect(), Qt::black);
    // Meters of 111 rows at (25 + 33 i, 25): the top 6 rows are the over
    // mark, 0 dB is the 52nd lit row.
    text(p, QRect(0, 23, 22, 9), "OVR", 7, colour::red.darker(120), Qt::AlignRight | Qt::AlignVCenter);
    text(p, QRect(0, 29, 22, 9), "0", 7, colour::labelDim, Qt::AlignRight | Qt::AlignVCenter);
    text(p, QRect(0, 130, 22, 9), "-60", 7, colour::labelDim, Qt::AlignRight | Qt::AlignVCenter);
    int position = 0;
    for (const Group& g : layoutGroups()[kind]) {
        for (int k = 1; k <= g.count; ++k, ++position) {
            const int x = 25 + 33 * position;
            well(p, QRect(x - 1, 24, 14, 113));
            const QString name = QString("%1%2").arg(g.shortName).arg(k);
            text(p, QRect(x - 10, 8, 32, 12), name, 9, colour::label, Qt::AlignCenter, true);
        }
    }
}

void dawMasterBackground(QPainter& p, const Frame& f, bool meterView)
{
    p.fillRect(f.rect(), Qt::black);
    const int bottom = f.size.height() - 1;
    // DAW return (x 0..48) and master (x 51..117) columns; output tabs and
    // phones (x 120..168) on the right. The units sit 17 rows down.
    const int unitBottom = meterView ? 17 + 343 - 1 : 17 + 496 - 1;
    columnPanel(p, QRect(QPoint(0, 17), QPoint(48, std::min(unitBottom, bottom))));
    columnPanel(p, QRect(QPoint(51, 17), QPoint(117, std::min(unitBottom, bottom))));
    const int phonesY = meterView ? 17 + 144 + 158 : 17 + 144 + 308;
    columnPanel(p, QRect(QPoint(122, phonesY - 16), QPoint(168, phonesY + 23)));
    text(p, QRect(122, phonesY - 14, 47, 12), "PHONES", 8, colour::label, Qt::AlignCenter, true);

    if (meterView) {
        for (int x : {12, 30, 73, 91})
            well(p, QRect(x - 1, 24, 14, 113));
    } else {
        for (int x : {15, 31, 76, 92})
            well(p, QRect(x - 1, 37, 12, 80));
        knobScale(p, QRect(12, 265, 28, 28), -150, 150, 9);      // DAW balance
        knobScale(p, QRect(57, 213, 25, 25), -150, 150, 9);      // reverb time
        knobScale(p, QRect(90, 213, 25, 25), -150, 150, 9);      // reverb return
        knobScale(p, QRect(73, 265, 28, 28), -150, 150, 9);      // master balance
        text(p, QRect(52, 201, 33, 10), "TIME", 7, colour::labelDim);
        text(p, QRect(85, 201, 33, 10), "RTN", 7, colour::labelDim);
        text(p, QRect(52, 130, 66, 10), "REVERB", 7, colour::labelDim);
    }
    // Faders 163 rows high from unit row 300 (149 in the meter view).
    const int faderTop = 17 + (meterView ? 149 : 300);
    faderTrack(p, 40, faderTop + 12, faderTop + 150, 11);
    faderTrack(p, 101, faderTop + 12, faderTop + 150, 11);
    const int nameY = 17 + (meterView ? 331 : 482);
    well(p, QRect(1, nameY, 48, 10));
    well(p, QRect(52, nameY, 68 - 1, 10));
}

void stripScrollBackground(QPainter& p, const Frame& f)
{
    p.fillRect(f.rect(), colour::back);
    well(p, QRect(16, 5, f.size.width() - 32, 16));
}

void scrollHandle(QPainter& p, const Frame& f, const QColor& c)
{
    panel(p, QRectF(f.rect()), c, 3.0);
    const int mx = f.size.width() / 2;
    p.setPen(c.darker(160));
    for (int dx : {-4, 0, 4})
        p.drawLine(mx + dx, 3, mx + dx, f.size.height() - 4);
}

void outputTab(QPainter& p, const Frame& f)
{
    const ButtonState s = toggleState(f.index);
    const QRect r = f.rect().adjusted(0, 0, 0, -2);
    QColor fill = colour::panel;
    if (s == ButtonState::On || s == ButtonState::Pressed)
        fill = colour::panelLight;
    if (s == ButtonState::Disabled)
        fill = colour::back;
    panel(p, QRectF(r), fill, 3.0);
    if (s == ButtonState::On)
        p.fillRect(QRect(r.left() + 1, r.top() + 3, 3, r.height() - 6), colour::blue);
    if (s == ButtonState::Pressed)
        p.fillRect(QRect(r.left() + 1, r.top() + 3, 3, r.height() - 6), colour::blue.darker(150));
}

}  // namespace art
