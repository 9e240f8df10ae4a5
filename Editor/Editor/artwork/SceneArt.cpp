// The scene store and import dialogs and the setup page: their backgrounds,
// buttons and list rows.
#include "Art.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace art {

namespace {

void dialogBackground(QPainter& p, const Frame& f, const QString& title)
{
    QLinearGradient g(0, 0, 0, f.size.height());
    g.setColorAt(0.0, colour::panel);
    g.setColorAt(1.0, colour::back);
    p.fillRect(f.rect(), g);
    // The caption strip the dialog is dragged by.
    QLinearGradient c(0, 0, 0, 32);
    c.setColorAt(0.0, colour::panelLight);
    c.setColorAt(1.0, colour::panel.darker(115));
    p.fillRect(QRect(0, 0, f.size.width(), 32), c);
    p.setPen(colour::edge);
    p.drawLine(0, 31, f.size.width() - 1, 31);
    p.drawRect(f.rect().adjusted(0, 0, -1, -1));
    text(p, QRect(34, 0, f.size.width() - 40, 32), title, 12, colour::labelBright, Qt::AlignLeft | Qt::AlignVCenter,
         true);
}

// A list of 20 rows, 16 pixels apart, inside a recessed frame.
void listFrame(QPainter& p, const QRect& list)
{
    well(p, list.adjusted(-3, -3, 3, 3));
    p.fillRect(list, QColor(186, 186, 186));
}

void heading(QPainter& p, const QRect& r, const QString& s)
{
    text(p, r, s, 10, colour::label, Qt::AlignLeft | Qt::AlignVCenter, true);
}

void storeBackground(QPainter& p, const Frame& f)
{
    dialogBackground(p, f, "STORE SCENE");
    heading(p, QRect(28, 44, 160, 14), "NAME");
    well(p, QRect(QPoint(48, 60), QPoint(219, 80)));
    heading(p, QRect(28, 84, 160, 14), "SCENE");
    listFrame(p, QRect(QPoint(28, 103), QPoint(216, 422)));
}

void importBackground(QPainter& p, const Frame& f)
{
    dialogBackground(p, f, "IMPORT SCENE");
    heading(p, QRect(28, 44, 160, 14), "FILE");
    heading(p, QRect(245, 44, 160, 14), "USER SCENES");
    listFrame(p, QRect(QPoint(28, 64), QPoint(216, 382)));
    listFrame(p, QRect(QPoint(245, 64), QPoint(433, 382)));
}

// Rows: normal, selected with the focus, selected without it.
void textboxRow(QPainter& p, const Frame& f)
{
    const QColor fill = f.index == 0 ? colour::panel : f.index == 1 ? colour::blue : colour::blue.darker(170);
    p.fillRect(f.rect(), fill);
    p.fillRect(QRect(0, 0, 21, f.size.height()), f.index == 0 ? colour::well : fill.darker(130));
    p.setPen(colour::edge);
    p.drawLine(0, f.size.height() - 1, f.size.width() - 1, f.size.height() - 1);
}

void folderGlyph(QPainter& p, const QRect& r, const QColor& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(c, 1.2));
    p.setBrush(Qt::NoBrush);
    const QRectF b = QRectF(r).adjusted(4.5, 5.5, -4.5, -5.5);
    QPainterPath path;
    path.moveTo(b.left(), b.bottom());
    path.lineTo(b.left(), b.top());
    path.lineTo(b.left() + 4, b.top());
    path.lineTo(b.left() + 5.5, b.top() + 2);
    path.lineTo(b.right(), b.top() + 2);
    path.lineTo(b.right(), b.bottom());
    path.closeSubpath();
    p.drawPath(path);
    p.restore();
}

void importGlyph(QPainter& p, const QRect& r, const QColor& c) { arrowGlyph(p, r, c, false); }

void settingBackground(QPainter& p, const Frame& f)
{
    QLinearGradient g(0, 0, 0, f.size.height());
    g.setColorAt(0.0, colour::panel);
    g.setColorAt(1.0, colour::back.darker(140));
    p.fillRect(f.rect(), g);
    // Columns: settings (wide enough for the digital modes' labels right of
    // their buttons), routing, output levels.
    panel(p, QRectF(8, 40, 212, 480), colour::panel, 4.0);
    panel(p, QRectF(236, 40, 530, 240), colour::panel, 4.0);
    panel(p, QRectF(770, 40, 210, 240), colour::panel, 4.0);
    heading(p, QRect(19, 68, 160, 16), "AUDIO MIDI SETUP");
    heading(p, QRect(19, 120, 160, 16), "HIGH PASS FILTER");
    heading(p, QRect(19, 171, 160, 16), "DIGITAL MODE");
    for (int port = 0; port < 2; ++port) {
        const int y = 190 + port * 70;
        text(p, QRect(19, y, 110, 16), port ? "PORT B" : "PORT A", 10, colour::labelBright,
             Qt::AlignLeft | Qt::AlignVCenter, true);
        text(p, QRect(163, y, 60, 16), "ADAT", 9, colour::label, Qt::AlignLeft | Qt::AlignVCenter);
        text(p, QRect(163, y + 33, 60, 16), "S/PDIF", 9, colour::label, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Wells under the 15 boxes (143 x 20 each), which draw no background.
    const QPoint boxes[] = {{19, 139}, {19, 417}, {19, 468}};
    for (const QPoint& b : boxes)
        well(p, QRect(b, QSize(143, 20)));
    for (int x : {248, 425, 602})
        for (int y : {88, 139, 190, 241})
            well(p, QRect(x, y, 143, 20));
    heading(p, QRect(19, 398, 160, 16), "KNOB MOUSE CONTROL");
    heading(p, QRect(19, 449, 160, 16), "SLIDER MOUSE CONTROL");
    heading(p, QRect(248, 48, 300, 16), "OUTPUT ROUTING");
    heading(p, QRect(780, 48, 190, 16), "OUTPUT LEVEL");
    for (int row = 0; row < 4; ++row) {
        const int y = 88 + row * 51;
        text(p, QRect(799, y, 46, 16), "KNOB", 9, colour::label, Qt::AlignLeft | Qt::AlignVCenter);
        well(p, QRect(897, y + 1, 53, 17));
    }
}

// The output-level dial while the hardware knob sets the level.
void knobDisabled(QPainter& p, const Frame& f)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(colour::edge, 1.0));
    p.setBrush(colour::panelLight.darker(130));
    p.drawEllipse(QRectF(f.rect()).adjusted(3.5, 4.5, -3.5, -4.5));
    text(p, f.rect(), "HW", 9, colour::labelDim, Qt::AlignCenter, true);
}

Item button(const char* name, int w, int h, const Glyph& glyph)
{
    return {name, QSize(w, h), 4, 1, [glyph](QPainter& p, const Frame& f) {
                buttonFace(p, f.rect().adjusted(0, 0, 0, -1), pushState(f.index), colour::blue, glyph);
            }};
}

}  // namespace

void sceneAndSetupArt(std::vector<Item>& items)
{
    items.push_back({"zq_back_store.png", QSize(247, 472), 1, 1, storeBackground});
    items.push_back({"zq_back_import.png", QSize(462, 433), 1, 1, importBackground});
    items.push_back(button("zq_btn_ok.png", 58, 20, textGlyph("OK", 9)));
    items.push_back(button("zq_btn_cancel.png", 58, 20, textGlyph("CANCEL", 8)));
    items.push_back(button("zq_btn_import.png", 20, 20, importGlyph));
    items.push_back(button("zq_btn_folder.png", 20, 20, folderGlyph));
    items.push_back({"zvm_bak_textbox_store.png", QSize(189, 15), 3, 1, textboxRow});
    items.push_back({"zq_back_textbox.png", QSize(189, 15), 3, 1, textboxRow});

    items.push_back({"zq_640_back_setting.png", QSize(991, 537), 1, 1, settingBackground});
    items.push_back({"zq_back_hp_knob_dis.png", QSize(35, 37), 1, 1, knobDisabled});
    items.push_back(button("zq_btn_controlpanel.png", 143, 20, textGlyph("AUDIO MIDI SETUP", 8)));
    items.push_back({"zq_btn_square.png", QSize(16, 16), 4, 1, [](QPainter& p, const Frame& f) {
                         buttonFace(p, f.rect(), toggleState(f.index), colour::blue, Glyph());
                     }});
}

}  // namespace art
