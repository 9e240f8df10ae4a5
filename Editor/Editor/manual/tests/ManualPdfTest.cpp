// The printed manual as a reader meets it, read back through poppler
// (pdftotext, pdftohtml): a title page with the version and date, contents
// whose page numbers are where the headings are, a bookmark per heading,
// numbered captions, no heading left at the foot of a page, no table begun
// there, short tables whole, figures after the text that names them and no
// chapter ending on a page of a line or two, a text layer of plain letters
// holding every listed message, text clear of a table's rules; and, on
// texts made to provoke them, table rows and code kept whole, a cut table's
// header repeated and its closing rule within its borders, a lead-in with
// its table, a list's bullets alike.
#include "ManualRender.h"
#include "TestApp.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString run(const QString& tool, const QStringList& args)
{
    const QString path = QStandardPaths::findExecutable(tool);
    EXPECT_FALSE(path.isEmpty()) << tool.toStdString() << " (poppler-utils) is not installed";
    QProcess p;
    p.start(path, args);
    // A bound on a hang only: rendering every page takes long on a loaded machine.
    EXPECT_TRUE(p.waitForFinished(600000));
    EXPECT_EQ(0, p.exitCode()) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A line as the test compares it: ligatures as letters, blanks as one.
QString norm(const QString& text) { return text.normalized(QString::NormalizationForm_KC).simplified(); }

// Each page's lines, as laid out, without empty ones.
std::vector<QStringList> pagesOf(const QString& pdf)
{
    std::vector<QStringList> pages;
    for (const QString& page : run("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"}).split('\f')) {
        QStringList lines;
        for (const QString& line : page.split('\n'))
            if (!line.trimmed().isEmpty())
                lines << line;
        pages.push_back(lines);
    }
    while (!pages.empty() && pages.back().isEmpty())
        pages.pop_back();
    return pages;
}

struct Heading {
    int level;
    QString text;
};

// The headings of a Markdown text, outside fenced code, as printed.
std::vector<Heading> headingsOf(const QString& markdown)
{
    std::vector<Heading> headings;
    bool fenced = false;
    const QRegularExpression heading("^(#{1,6})\\s+(.*)$");
    for (const QString& line : markdown.split('\n')) {
        if (line.startsWith("```"))
            fenced = !fenced;
        const QRegularExpressionMatch m = heading.match(line);
        if (!fenced && m.hasMatch()) {
            QString text = m.captured(2);
            text.replace(QRegularExpression("\\[([^\\]]*)\\]\\([^)]*\\)"), "\\1");
            text.remove('`');
            text.remove("**");
            headings.push_back({int(m.captured(1).size()), norm(text)});
        }
    }
    return headings;
}

// The captions a Markdown text's pictures get: the title, else the alt text.
QStringList captionsOf(const QString& markdown)
{
    QStringList captions;
    QRegularExpressionMatchIterator it =
        QRegularExpression("^!\\[([^\\]]*)\\]\\(\\S+(?:\\s+\"([^\"]*)\")?\\)\\s*$", QRegularExpression::MultilineOption)
            .globalMatch(markdown);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        captions << norm(m.captured(2).isEmpty() ? m.captured(1) : m.captured(2));
    }
    return captions;
}

// The last line of a page above its number.
QString footOf(const QStringList& page)
{
    QStringList lines = page;
    if (!lines.isEmpty() && QRegularExpression("^\\s*\\d+\\s*$").match(lines.last()).hasMatch())
        lines.removeLast();
    return lines.isEmpty() ? QString() : norm(lines.last());
}

bool pageHasLine(const QStringList& page, const QString& text)
{
    for (const QString& line : page)
        if (norm(line) == text)
            return true;
    return false;
}

struct Entry {
    QString text;
    int page;
};

TEST(PrintedManual, ContentsBookmarksCaptionsAndHeadingsHoldTogether)
{
    const QString pdf = env("ZQ640_MANUAL_PDF");
    const QString markdown = readText(env("ZQ640_MANUAL_SOURCE"));
    ASSERT_FALSE(markdown.isEmpty());
    const std::vector<QStringList> pages = pagesOf(pdf);
    ASSERT_GE(pages.size(), 5u);
    const std::vector<Heading> headings = headingsOf(markdown);
    ASSERT_GE(headings.size(), 20u);

    // The title page: title, version, date.
    const QString cover = norm(pages[0].join('\n'));
    EXPECT_TRUE(cover.contains("ZQ640 Operation Manual")) << cover.toStdString();
    EXPECT_TRUE(cover.contains("version " + env("ZQ640_MIXDECK_VERSION"))) << cover.toStdString();
    EXPECT_TRUE(QRegularExpression("\\b20\\d\\d-\\d\\d-\\d\\d\\b").match(cover).hasMatch()) << cover.toStdString();

    // The contents: every heading in order with the page it is on.
    ASSERT_TRUE(norm(pages[1].value(0)) == "Contents") << pages[1].value(0).toStdString();
    std::vector<Entry> entries;
    const QRegularExpression entry("^\\s*(\\S.*\\S)\\s{2,}(\\d+)\\s*$");
    for (size_t p = 1; p < pages.size() && entries.size() < headings.size(); ++p)
        for (const QString& line : pages[p]) {
            const QRegularExpressionMatch m = entry.match(line);
            if (m.hasMatch() && entries.size() < headings.size())
                entries.push_back({norm(m.captured(1)), m.captured(2).toInt()});
        }
    ASSERT_EQ(entries.size(), headings.size()) << "one contents line per heading";
    for (size_t i = 0; i < headings.size(); ++i) {
        EXPECT_EQ(entries[i].text, headings[i].text) << "contents line " << i + 1;
        const int page = entries[i].page;
        ASSERT_TRUE(page >= 1 && size_t(page) <= pages.size()) << headings[i].text.toStdString() << ": page " << page;
        EXPECT_TRUE(pageHasLine(pages[size_t(page - 1)], headings[i].text))
            << "\"" << headings[i].text.toStdString() << "\" is not on page " << page;
    }

    // No page ends with a heading.
    for (size_t p = 1; p < pages.size(); ++p)
        for (const Heading& h : headings)
            EXPECT_NE(footOf(pages[p]), h.text) << "page " << p + 1 << " ends with its heading";

    // A bookmark per heading, nested by level, pointing at its page.
    const QString xml = run("pdftohtml", {"-xml", "-i", "-stdout", "-q", pdf});
    std::vector<Entry> marks;
    int depth = 0;
    std::vector<int> levels;
    QRegularExpressionMatchIterator it =
        QRegularExpression("<(/?)outline>|<item page=\"(\\d+)\">([^<]*)</item>").globalMatch(xml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == "<outline>")
            ++depth;
        else if (m.captured(0) == "</outline>")
            --depth;
        else {
            QString title = m.captured(3);
            title.replace("&quot;", "\"").replace("&apos;", "'").replace("&lt;", "<").replace("&gt;", ">");
            QRegularExpressionMatch code;
            while ((code = QRegularExpression("&#(\\d+);").match(title)).hasMatch())
                title.replace(code.captured(0), QChar(code.captured(1).toInt()));
            title.replace("&amp;", "&");
            marks.push_back({norm(title), m.captured(2).toInt()});
            levels.push_back(depth);
        }
    }
    ASSERT_EQ(marks.size(), headings.size() + 1) << "the contents and every heading";
    EXPECT_EQ(marks[0].text, "Contents");
    EXPECT_EQ(marks[0].page, 2);
    for (size_t i = 0; i < headings.size(); ++i) {
        EXPECT_EQ(marks[i + 1].text, headings[i].text);
        EXPECT_EQ(marks[i + 1].page, entries[i].page) << headings[i].text.toStdString();
        EXPECT_EQ(levels[i + 1], headings[i].level - headings[0].level + 1) << headings[i].text.toStdString();
    }

    // Figures numbered in order, each with its caption.
    const QStringList captions = captionsOf(markdown);
    ASSERT_GE(captions.size(), 4);
    QStringList printed;
    for (const QStringList& page : pages)
        for (const QString& line : page) {
            const QRegularExpressionMatch m = QRegularExpression("Figure (\\d+)\\. (.*)$").match(norm(line));
            if (m.hasMatch())
                printed << m.captured(1) + ". " + m.captured(2);
        }
    ASSERT_EQ(printed.size(), captions.size()) << printed.join('\n').toStdString();
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(printed[i], QString("%1. %2").arg(i + 1).arg(captions[i]));
}

// The pictures a Markdown text shows as figures, in order.
QStringList picturesOf(const QString& markdown)
{
    QStringList pictures;
    QRegularExpressionMatchIterator it =
        QRegularExpression("^!\\[[^\\]]*\\]\\((\\S+)(?:\\s+\"[^\"]*\")?\\)\\s*$", QRegularExpression::MultilineOption)
            .globalMatch(markdown);
    while (it.hasNext())
        pictures << it.next().captured(1);
    return pictures;
}

// Each picture's smallest label, in the picture's own pixels: the labels a
// reader must read on paper (the effect editors' and the mixer's are the
// smallest the programs draw).
struct Label {
    const char* picture;
    const char* text;
    QRect rect;  // around the label alone, on an even background
};
const Label kLabels[] = {
    {"mixer-left.png", "REV", {34, 446, 48, 24}},
    {"mixer-right.png", "TIME", {540, 462, 40, 16}},
    {"mixer-right.png", "RTN", {606, 462, 40, 16}},
    {"meter-left.png", "48V", {18, 534, 34, 22}},
    {"meter-right.png", "PHONES", {672, 668, 80, 26}},
    {"setup-left.png", "ADAT", {326, 438, 60, 30}},
    {"setup-right.png", "KNOB", {788, 108, 60, 28}},
    {"about.png", "CHECK FOR UPDATES", {118, 394, 200, 32}},
    {"channel-strip.png", "ATTACK", {84, 196, 90, 20}},
    {"channel-strip.png", "SIDE CHAIN", {120, 394, 122, 22}},
    {"reverb.png", "Rev Time", {450, 126, 100, 26}},
    {"reverb.png", "32Hz", {125, 374, 66, 34}},  // the decay picture's handles: digits of 6 pixels
    {"stavio.png", "Track", {20, 70, 76, 30}},
    {"pane.png", "Insert", {14, 28, 82, 30}},
    {"hwsetup.png", "Send To", {36, 868, 110, 36}},
    {"qpx3host.png", "ATTACK", {84, 132, 80, 22}},
};

// The height of the ink in `rect`: from the first to the last row with a
// pixel far from the rect's most common grey, at least half as far as the
// farthest (the body of the letters, not their smoothed edges; dim labels
// too).
int inkHeight(const QImage& image, const QRect& rect)
{
    QMap<int, int> greys;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++greys[qGray(image.pixel(x, y))];
    int background = 0;
    for (auto g = greys.cbegin(); g != greys.cend(); ++g)
        if (g.value() > greys.value(background))
            background = g.key();
    int farthest = 0;
    for (auto g = greys.cbegin(); g != greys.cend(); ++g)
        farthest = std::max(farthest, std::abs(g.key() - background));
    const int ink = std::max(16, farthest / 2);
    int first = -1, last = -1;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (std::abs(qGray(image.pixel(x, y)) - background) > ink) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

TEST(InkHeight, CountsTheRowsFromTheFirstToTheLastMark)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 40));
    for (int x = 5; x < 15; ++x) {
        image.setPixel(x, 8, qRgb(200, 200, 200));
        image.setPixel(x, 19, qRgb(200, 200, 200));
    }
    image.setPixel(30, 25, qRgb(60, 60, 60));  // near the background: no ink
    EXPECT_EQ(inkHeight(image, QRect(0, 0, 40, 30)), 12);
    EXPECT_EQ(inkHeight(image, QRect(0, 10, 40, 5)), 0);
}

TEST(PrintedManual, PicturesGoInWholeWithoutLossAndTheirSmallestLabelsPrintAtLeast2mmHigh)
{
    const QString pdf = env("ZQ640_MANUAL_PDF");
    const QString source = env("ZQ640_MANUAL_SOURCE");
    const QStringList pictures = picturesOf(readText(source));
    ASSERT_GE(pictures.size(), 10);
    const QString images = QFileInfo(source).absolutePath();

    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    struct Embedded {
        QSize size;
        QString encoding;
        double ppi;
    };
    std::vector<Embedded> embedded;
    for (const QString& line : run("pdfimages", {"-list", pdf}).split('\n')) {
        const QStringList f = line.simplified().split(' ');
        if (f.size() >= 14 && f[0].toInt() > 0)
            embedded.push_back({QSize(f[3].toInt(), f[4].toInt()), f[8], f[12].toDouble()});
    }
    ASSERT_EQ(embedded.size(), size_t(pictures.size())) << "one image per picture";

    TempDir out;
    run("pdfimages", {"-png", pdf, QString::fromStdString(out / "image")});
    QSet<QString> measured;
    for (int i = 0; i < pictures.size(); ++i) {
        const QString name = QFileInfo(pictures[i]).fileName();
        const QImage file(images + "/" + pictures[i]);
        ASSERT_FALSE(file.isNull()) << pictures[i].toStdString();
        const Embedded& e = embedded[size_t(i)];
        EXPECT_EQ(e.size, file.size()) << name.toStdString() << " is not embedded at its own pixels";
        EXPECT_NE(e.encoding, "jpeg") << name.toStdString() << " is embedded as JPEG";
        const QImage printed(QString::fromStdString(out / "image") + QString("-%1.png").arg(i, 3, 10, QChar('0')));
        ASSERT_EQ(printed.size(), file.size()) << name.toStdString();
        for (const Label& label : kLabels) {
            if (name != label.picture)
                continue;
            measured << name;
            const int pixels = inkHeight(printed, label.rect);
            const double mm = pixels * 25.4 / e.ppi;
            EXPECT_GE(mm, 2.0) << name.toStdString() << ": \"" << label.text << "\" is " << pixels
                               << " pixels high, printed at " << e.ppi << " an inch: " << mm << " mm";
            EXPECT_GE(pixels, 8) << name.toStdString() << ": no label \"" << label.text << "\" where it was";
        }
    }
    for (const QString& p : pictures)
        EXPECT_TRUE(measured.contains(QFileInfo(p).fileName())) << p.toStdString() << " has no label measured";
}

// Each figure is named in the text of its own section ("Figure 3").
TEST(PrintedManual, EveryFigureIsReferredToInItsSection)
{
    const QString markdown = readText(env("ZQ640_MANUAL_SOURCE"));
    QStringList sections{QString()};
    std::vector<int> sectionOf;
    bool fenced = false;
    for (const QString& line : markdown.split('\n')) {
        if (line.startsWith("```"))
            fenced = !fenced;
        if (!fenced && line.startsWith('#'))
            sections << QString();
        else if (QRegularExpression("^!\\[").match(line).hasMatch())
            sectionOf.push_back(sections.size() - 1);
        else
            sections.last() += line + '\n';
    }
    ASSERT_GE(sectionOf.size(), 10u);
    for (size_t i = 0; i < sectionOf.size(); ++i)
        EXPECT_TRUE(sections[sectionOf[i]].contains(QRegularExpression(QString("\\bFigure %1\\b").arg(i + 1))))
            << "Figure " << i + 1 << " is not referred to in its section";
}

class PdfLayout : public ::testing::Test {
protected:
    void SetUp() override { zqtest::ensureApp(); }

    std::vector<QStringList> print(const QString& markdown)
    {
        dir.write("manual.md", markdown.toStdString());
        QString error;
        EXPECT_TRUE(manual::renderPdf(QString::fromStdString(dir / "manual.md"), QString::fromStdString(dir / "out.pdf"),
                                      manual::Cover{"Test", "9.9.9", "2026-01-02"}, &error))
            << error.toStdString();
        return pagesOf(QString::fromStdString(dir / "out.pdf"));
    }

    TempDir dir;
};

TEST_F(PdfLayout, TableRowsStayWholeAndACutTableRepeatsItsHeader)
{
    const int kRows = 34;
    QString md = "# Table\n\n| key | what it does |\n|---|---|\n";
    for (int r = 1; r <= kRows; ++r)
        md += QString("| row%1 | the text of this row, long enough that it wraps onto a second line in its cell "
                      "and then onto a third one, with more words, Quit (Ctrl+Q) end%1 |\n")
                  .arg(r);
    const std::vector<QStringList> pages = print(md);
    auto pageWith = [&](const QRegularExpression& what) {
        for (size_t p = 0; p < pages.size(); ++p)
            if (pages[p].join('\n').contains(what))
                return int(p);
        return -1;
    };
    std::vector<int> tablePages;
    for (int r = 1; r <= kRows; ++r) {
        const int first = pageWith(QRegularExpression(QString("\\brow%1\\b").arg(r)));
        const int last = pageWith(QRegularExpression(QString("\\bend%1\\b").arg(r)));
        ASSERT_GE(first, 0) << "row " << r;
        EXPECT_EQ(first, last) << "row " << r << " is cut";
        if (tablePages.empty() || tablePages.back() != first)
            tablePages.push_back(first);
    }
    EXPECT_GE(tablePages.size(), 2u) << "the table spans pages";
    for (int p : tablePages) {
        const int header = pages[size_t(p)].indexOf(QRegularExpression("^\\s*key\\s+what it does\\s*$"));
        EXPECT_GE(header, 0) << "page " << p + 1 << " has no header row:\n" << pages[size_t(p)].join('\n').toStdString();
        EXPECT_LE(header, 1) << "page " << p + 1;
    }
}

TEST_F(PdfLayout, HeadingsStayWithTheirTextAndCodeIsNotBrokenInsideAWord)
{
    QString md = "# Sections\n\n";
    for (int s = 1; s <= 60; ++s) {
        md += QString("## Section %1\n\n").arg(s);
        for (int l = 0; l < s % 7 + 1; ++l)
            md += "Words that fill a line of the page, and more of them until the line is full and wraps. ";
        md += "See `Editor/Editor/manual/ZQ640_OperationManual.md` and `--writes-kept`.\n\n";
        if (s % 5 == 0)
            md += "```\nzq640-devsim ctl --socket /run/user/1000/zq640-devsim.sock set 16 0 80 forced "
                  "build/stage/bin/zq640-devsim-longer-name\n```\n\n";
    }
    const std::vector<QStringList> pages = print(md);
    ASSERT_GE(pages.size(), 6u);
    const QString all = [&] {
        QString t;
        for (const QStringList& p : pages)
            t += p.join('\n') + '\n';
        return t;
    }();
    for (int s = 1; s <= 60; ++s)
        for (size_t p = 2; p < pages.size(); ++p)
            EXPECT_NE(footOf(pages[p]), QString("Section %1").arg(s)) << "page " << p + 1;
    // Paths and options whole, wherever their line broke.
    EXPECT_EQ(all.count("Editor/Editor/manual/ZQ640_OperationManual.md"), 60);
    EXPECT_EQ(all.count("--writes-kept"), 60);
    EXPECT_EQ(all.count("build/stage/bin/zq640-devsim-longer-name"), 12);
    EXPECT_EQ(all.count("/run/user/1000/zq640-devsim.sock"), 12);
}

// A table right after a code block keeps its header row whole and bold, and
// punctuation after a code word is printed at the size of the text around it.
TEST_F(PdfLayout, ATableAfterCodeKeepsItsHeaderAndPunctuationAfterCodeItsSize)
{
    const std::vector<QStringList> pages =
        print("# One\n\n```\nstavio-host --modules DIR\n```\n\n| option | meaning |\n|---|---|\n"
              "| `--modules DIR` | the folder |\n\nBefore (`~/.config`), after and `--pool FILE`, `--name`.\n");
    ASSERT_GE(pages.size(), 3u);
    const QStringList& page = pages[2];
    EXPECT_TRUE(std::any_of(page.begin(), page.end(), [](const QString& line) { return norm(line) == "option meaning"; }))
        << page.join('\n').toStdString();

    // Every piece of plain text in one size; the code words in theirs.
    const QString xml = run("pdftohtml", {"-xml", "-i", "-stdout", "-q", QString::fromStdString(dir / "out.pdf")});
    QMap<QString, QString> sizeOf;
    QRegularExpressionMatchIterator spec =
        QRegularExpression("<fontspec id=\"(\\d+)\" size=\"(\\d+)\" family=\"([^\"]*)\"").globalMatch(xml);
    while (spec.hasNext()) {
        const QRegularExpressionMatch m = spec.next();
        sizeOf[m.captured(1)] = m.captured(3) + " " + m.captured(2);
    }
    QStringList plain;
    QRegularExpressionMatchIterator text = QRegularExpression("<text [^>]*font=\"(\\d+)\">([^<]*)</text>").globalMatch(xml);
    while (text.hasNext()) {
        const QRegularExpressionMatch m = text.next();
        const QString t = m.captured(2);
        if (t.startsWith("Before") || t.startsWith(")") || t.startsWith(","))
            plain << sizeOf.value(m.captured(1)) + ": " + t;
    }
    ASSERT_GE(plain.size(), 3) << xml.toStdString();
    for (const QString& p : plain)
        EXPECT_EQ(p.section(':', 0, 0), plain[0].section(':', 0, 0)) << plain.join('\n').toStdString();
}

TEST_F(PdfLayout, AWidePictureGetsALandscapePageAndEveryPictureAFrame)
{
    QImage wide(900, 300, QImage::Format_RGB32);
    wide.fill(Qt::white);
    ASSERT_TRUE(wide.save(QString::fromStdString(dir / "wide.png")));
    const std::vector<QStringList> pages =
        print("# One\n\nBefore.\n\n![A wide window](wide.png \"The wide window, at its own size\")\n\nAfter.\n");
    const QString sizes = run("pdfinfo", {"-f", "1", "-l", "10", QString::fromStdString(dir / "out.pdf")});
    EXPECT_TRUE(sizes.contains(QRegularExpression("Page +4 size: +842(\\.\\d+)? x 595"))) << sizes.toStdString();
    ASSERT_GE(pages.size(), 4u);
    EXPECT_TRUE(pages[3].join(' ').contains("Figure 1. The wide window, at its own size")) << pages[3].join('\n').toStdString();
    // The frame: grey pixels on the picture's edge, white inside.
    QTextDocument doc;
    QString error;
    ASSERT_TRUE(manual::loadManual(QString::fromStdString(dir / "manual.md"), doc, nullptr, &error));
    const QImage framed = doc.resource(QTextDocument::ImageResource, QUrl("wide.png")).value<QImage>();
    ASSERT_EQ(framed.size(), wide.size());
    EXPECT_EQ(qGray(framed.pixel(0, 150)), 128);
    EXPECT_EQ(qGray(framed.pixel(450, 0)), 128);
    EXPECT_EQ(qGray(framed.pixel(450, 150)), 255);
}

// A picture prints at the density its file gives; one wider than the text
// then ends its page where it stands, so that the text around it is not cut
// by its landscape page.
TEST_F(PdfLayout, APictureTakesItsFilesDensityAndAWideOneEndsThePageAtItsPlace)
{
    const auto picture = [&](const char* name, QSize size, double dpi) {
        // In colour: a grey picture goes in without loss in any case.
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, 90, y % 256));
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        ASSERT_TRUE(image.save(QString::fromStdString(dir / name)));
    };
    // 8 inches at 150 an inch: wider than the text; 4 inches at 200: not.
    picture("wide.png", QSize(1200, 300), 150);
    picture("small.png", QSize(800, 200), 200);
    const std::vector<QStringList> pages =
        print("# One\n\nFirst words.\n\n![Small](small.png)\n\nBefore the figure.\n\n![Wide](wide.png)\n\n"
              "After the figure.\n");
    ASSERT_EQ(pages.size(), 5u) << "cover, contents, the text to the wide figure, the figure, the text after it";
    const QString before = norm(pages[2].join(' ')), figure = norm(pages[3].join(' ')), after = norm(pages[4].join(' '));
    EXPECT_TRUE(before.contains("Before the figure.") && before.contains("Figure 1. Small")) << before.toStdString();
    EXPECT_TRUE(figure.contains("Figure 2. Wide")) << figure.toStdString();
    EXPECT_TRUE(after.contains("After the figure.") && !before.contains("After")) << after.toStdString();

    std::vector<double> ppi;
    for (const QString& line : run("pdfimages", {"-list", QString::fromStdString(dir / "out.pdf")}).split('\n')) {
        const QStringList f = line.simplified().split(' ');
        if (f.size() >= 14 && f[0].toInt() > 0) {
            ppi.push_back(f[12].toDouble());
            EXPECT_NE(f[8], "jpeg") << line.toStdString();
        }
    }
    ASSERT_EQ(ppi.size(), 2u);
    EXPECT_NEAR(ppi[0], 200, 2);
    EXPECT_NEAR(ppi[1], 150, 2);
}


// --- what stands at a page's foot, and where figures stand ---------------------------

// A printed page as poppler reads it: its size and words in points, and its
// picture at 72 dots an inch (a dot a point).
struct PrintedPage {
    QSizeF size;
    std::vector<QRectF> words;
    QImage image;
};

std::vector<PrintedPage> printedPages(const QString& pdf, const QString& folder)
{
    std::vector<PrintedPage> pages;
    const QString xml = run("pdftotext", {"-bbox", pdf, "-"});
    const QRegularExpression item("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([\\d.]+)\" "
                                  "yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">");
    QRegularExpressionMatchIterator it = item.globalMatch(xml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty())
            pages.push_back({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}, QImage()});
        else if (!pages.empty())
            pages.back().words.push_back(QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                                QPointF(m.captured(5).toDouble(), m.captured(6).toDouble())));
    }
    run("pdftoppm", {"-r", "72", "-gray", "-png", pdf, folder + "/page"});
    const int digits = QString::number(pages.size()).size();
    for (size_t p = 0; p < pages.size(); ++p)
        pages[p].image = QImage(folder + QString("/page-%1.png").arg(int(p + 1), digits, 10, QChar('0')));
    return pages;
}

// Where a portrait page's text ends: 20 mm above its edge, its number
// below that.
constexpr double kTextFoot = 20 / 25.4 * 72;

// What is drawn at a page's foot, from its last line of words down to its
// number: a rule (a run of ink at least 40 points long) may close it, never
// stand above more ink (a table begun: its top rule with the cells'
// borders hanging from it). False with where, for a portrait page.
bool footIsClean(const PrintedPage& page, QString* why)
{
    if (page.size.width() > page.size.height() || page.image.isNull())
        return true;
    const double numberTop = page.size.height() - kTextFoot;
    double lastTop = -1, lastBottom = -1;
    for (const QRectF& w : page.words)
        if (w.top() < numberTop && w.bottom() > lastBottom) {
            lastBottom = w.bottom();
            lastTop = w.top();
        }
    if (lastTop < 0)
        return true;
    const QImage& image = page.image;
    int lastRule = -1, lastInk = -1;
    for (int y = int(lastTop); y < std::min(image.height(), int(numberTop) + 2); ++y) {
        int run = 0, longest = 0;
        bool ink = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool dark = qGray(image.pixel(x, y)) < 180;
            ink = ink || dark;
            run = dark ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (ink)
            lastInk = y;
        if (longest >= 40)
            lastRule = y;
    }
    if (lastRule >= 0 && lastInk > lastRule + 1) {
        *why = QString("a rule at %1 pt below the last words (%2 pt) with ink under it down to %3 pt: a table begun")
                   .arg(lastRule)
                   .arg(lastBottom)
                   .arg(lastInk);
        return false;
    }
    return true;
}

// The page (0-based) that holds each figure's caption and its first
// mention in the text ("Figure 3" not opening a caption).
struct FigurePages {
    std::vector<int> caption, mention;
};

FigurePages figurePages(const std::vector<QStringList>& pages, int figures)
{
    FigurePages f{std::vector<int>(size_t(figures), -1), std::vector<int>(size_t(figures), -1)};
    for (size_t p = 0; p < pages.size(); ++p)
        for (const QString& line : pages[p]) {
            const QString text = norm(line);
            QRegularExpressionMatchIterator it = QRegularExpression("\\bFigure (\\d+)\\b(\\. )?").globalMatch(text);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                const int n = m.captured(1).toInt() - 1;
                if (n < 0 || n >= figures)
                    continue;
                const bool caption = m.capturedStart() == 0 && !m.captured(2).isEmpty();
                int& page = caption ? f.caption[size_t(n)] : f.mention[size_t(n)];
                if (page < 0)
                    page = int(p);
            }
        }
    return f;
}

// Only figures stand between a figure and the text that first names it:
// the figure is on that page or after it, and every page between holds a
// figure of its own.
void expectFiguresNearTheirMention(const std::vector<QStringList>& pages, int figures)
{
    const FigurePages f = figurePages(pages, figures);
    for (int n = 0; n < figures; ++n) {
        const int at = f.caption[size_t(n)], named = f.mention[size_t(n)];
        ASSERT_GE(at, 0) << "Figure " << n + 1 << " has no caption";
        ASSERT_GE(named, 0) << "Figure " << n + 1 << " is named nowhere";
        EXPECT_GE(at, named) << "Figure " << n + 1 << " stands before the text that names it";
        for (int p = named + 1; p < at; ++p)
            EXPECT_TRUE(std::count(f.caption.begin(), f.caption.end(), p) > 0)
                << "Figure " << n + 1 << " (page " << at + 1 << ") is named on page " << named + 1 << ", and page "
                << p + 1 << " between them holds no figure";
    }
}

// The rows of each table of a Markdown text: the first cell of each row,
// the header's second cell after its first.
std::vector<QStringList> tableFirstCells(const QString& markdown)
{
    std::vector<QStringList> tables;
    bool in = false, fenced = false;
    for (const QString& line : markdown.split('\n')) {
        const QString t = line.trimmed();
        if (line.startsWith("```"))
            fenced = !fenced;
        if (fenced || !t.startsWith('|')) {
            in = false;
            continue;
        }
        if (!in)
            tables.emplace_back();
        in = true;
        const int cells = tables.back().isEmpty() ? 2 : 1;
        for (int c = 1; c <= cells && !t.startsWith("|---"); ++c) {
            QString cell = t.section('|', c, c).trimmed();
            cell.remove('`').remove("**");
            tables.back() << norm(cell);
        }
    }
    return tables;
}

// The page of the first line at or after page `from` (line `line` of it)
// that begins with `cell` and holds `also`; where it is in `at`.
int pageOfRow(const std::vector<QStringList>& pages, size_t from, const QString& cell, const QString& also = QString(),
              int line = 0, int* at = nullptr)
{
    for (size_t p = from; p < pages.size(); ++p)
        for (int l = p == from ? line : 0; l < pages[p].size(); ++l)
            if (norm(pages[p][l]).startsWith(cell) && norm(pages[p][l]).contains(also)) {
                if (at)
                    *at = l;
                return int(p);
            }
    return -1;
}

TEST(PrintedManual, PageFeetHoldNoTableBeginningShortTablesWholeAndFiguresNearTheirMention)
{
    const QString pdf = env("ZQ640_MANUAL_PDF");
    const QString markdown = readText(env("ZQ640_MANUAL_SOURCE"));
    TempDir dir;
    const std::vector<PrintedPage> printed = printedPages(pdf, QString::fromStdString(dir.path()));
    const std::vector<QStringList> pages = pagesOf(pdf);
    ASSERT_EQ(printed.size(), pages.size());
    for (size_t p = 0; p < printed.size(); ++p) {
        QString why;
        EXPECT_TRUE(footIsClean(printed[p], &why)) << "page " << p + 1 << ": " << why.toStdString();
    }

    // The short tables (a header and at most five rows): header and last
    // row on one page. Each is looked for after the one before.
    size_t from = 2;
    int line = 0, shortTables = 0;
    for (const QStringList& cells : tableFirstCells(markdown)) {
        // The header's two cells, then each row's first.
        const int rows = cells.size() - 1;
        const int head = pageOfRow(pages, from, cells[0], cells.value(1), line, &line);
        ASSERT_GE(head, 0) << "no table with the header \"" << cells[0].toStdString() << " " << cells.value(1).toStdString()
                           << "\" from page " << from + 1;
        // The next table is looked for after this one's last row (a cut
        // table repeats its header).
        // Its first words: a long first cell wraps in its column.
        const int last = pageOfRow(pages, size_t(head), cells.last().left(16), QString(), line + 1, &line);
        ASSERT_GE(last, 0) << "the table \"" << cells[0].toStdString() << "\" has no last row";
        from = size_t(last);
        ++line;
        if (rows < 2 || rows > 6)
            continue;
        ++shortTables;
        EXPECT_EQ(head, last) << "the table \"" << cells[0].toStdString() << "\" (" << rows << " rows) is cut at page "
                              << head + 1;
    }
    EXPECT_GE(shortTables, 5);

    expectFiguresNearTheirMention(pages, int(captionsOf(markdown).size()));

    // A chapter's last page holds more than a line or two, its number
    // aside (a page of figures aside).
    QSet<QString> chapters;
    for (const Heading& h : headingsOf(markdown))
        if (h.level == 1)
            chapters << h.text;
    size_t body = 0;
    while (body < pages.size() && !chapters.contains(norm(pages[body].value(0))))
        ++body;
    for (size_t p = body; p < pages.size(); ++p) {
        const bool chapterEnds = p + 1 == pages.size() || chapters.contains(norm(pages[p + 1].value(0)));
        const bool figure = std::any_of(pages[p].begin(), pages[p].end(),
                                        [](const QString& l) { return norm(l).startsWith("Figure "); });
        if (chapterEnds && !figure) {
            EXPECT_GE(pages[p].size(), 6) << "page " << p + 1 << " ends its chapter with " << pages[p].size() - 1
                                          << " lines:\n" << pages[p].join('\n').toStdString();
        }
    }
}

// A page is left blank at its foot only where its chapter ends, a wide
// figure's landscape page follows, or a figure follows a figure: a figure
// too tall for the rest of a page of text goes to the next one, and the
// text after it fills this one.
TEST(PrintedManual, NoPageOfTextIsLeftAThirdBlankBeforeAFigure)
{
    const QString pdf = env("ZQ640_MANUAL_PDF");
    const QString markdown = readText(env("ZQ640_MANUAL_SOURCE"));
    TempDir dir;
    const std::vector<PrintedPage> printed = printedPages(pdf, QString::fromStdString(dir.path()));
    const std::vector<QStringList> pages = pagesOf(pdf);
    ASSERT_EQ(printed.size(), pages.size());
    QSet<QString> chapters;
    for (const Heading& h : headingsOf(markdown))
        if (h.level == 1)
            chapters << h.text;
    // After the title page (which bears the first heading's words) and the contents.
    size_t body = 1;
    while (body < pages.size() && !chapters.contains(norm(pages[body].value(0))))
        ++body;
    ASSERT_LT(body, pages.size());
    const QRegularExpression caption("^Figure \\d+\\. ");
    int measured = 0;
    for (size_t p = body; p + 1 < pages.size(); ++p) {
        const PrintedPage& page = printed[p];
        const PrintedPage& next = printed[p + 1];
        // A picture has no text: the caption is the first line of a page that begins with one.
        const bool figure = std::any_of(pages[p].begin(), pages[p].end(),
                                        [&](const QString& l) { return norm(l).contains(caption); });
        if (page.size.width() > page.size.height() || next.size.width() > next.size.height() ||
            chapters.contains(norm(pages[p + 1].value(0))) || (figure && norm(pages[p + 1].value(0)).contains(caption)))
            continue;
        // The last row of ink above the page's number.
        const int top = int(kTextFoot), foot = int(page.size.height() - kTextFoot);
        int last = top;
        for (int y = top; y < foot; ++y)
            for (int x = 0; x < page.image.width(); ++x)
                if (qGray(page.image.pixel(x, y)) < 200) {
                    last = y;
                    break;
                }
        ++measured;
        EXPECT_GE(double(last - top) / (foot - top), 0.7)
            << "page " << p + 1 << " ends at " << last << " pt of " << foot << " pt:\n"
            << pages[p].join('\n').toStdString();
    }
    EXPECT_GE(measured, 20);
}

TEST_F(PdfLayout, AFigureTooTallForTheRestOfItsPageLetsTheTextAfterItFillThePage)
{
    // 8 inches tall at 96 an inch: a page of its own, nearly.
    QImage tall(400, 768, QImage::Format_RGB32);
    tall.fill(qRgb(60, 120, 200));
    ASSERT_TRUE(tall.save(QString::fromStdString(dir / "tall.png")));
    QString md = "# One\n\n";
    for (int i = 1; i <= 14; ++i)
        md += QString("Line %1 of the text before the figure, long enough to fill a line of its own here.\n\n").arg(i);
    md += "The figure is shown in Figure 1:\n\n![Tall](tall.png)\n\n";
    for (int i = 1; i <= 4; ++i)
        md += QString("After %1: words after the figure, which fit in what is left of the page.\n\n").arg(i);
    md += "# Two\n\nThe end.\n";
    const std::vector<QStringList> pages = print(md);
    ASSERT_EQ(pages.size(), 5u) << "cover, contents, the text, the figure and the text's end, the second chapter";
    const QString text = norm(pages[2].join(' ')), figure = norm(pages[3].join(' '));
    EXPECT_TRUE(text.contains("After 4:")) << text.toStdString();
    // Its lead-in no longer points at what follows.
    EXPECT_TRUE(text.contains("shown in Figure 1.") && !text.contains("Figure 1:")) << text.toStdString();
    EXPECT_TRUE(figure.contains("Figure 1. Tall") && !figure.contains("After")) << figure.toStdString();
}

TEST_F(PdfLayout, ATableAtAPagesFootIsNotBegunThereAndAShortOneMovesWhole)
{
    // Tables of three and of fifteen rows after paragraphs of every length,
    // so that they meet the foot of a page at every place.
    QString md = "# Tables\n\n";
    for (int n = 1; n <= 36; ++n) {
        for (int l = 0; l < n * 5 % 17 + 1; ++l)
            md += "Words that fill a line of the page, and more of them until the line is full and wraps. ";
        md += "\n\n";
        const int rows = n % 3 == 0 ? 14 : 2;
        md += QString("| head%1 | what |\n|---|---|\n").arg(n);
        for (int r = 1; r <= rows; ++r)
            md += QString("| t%1r%2 | a row of table %1 |\n").arg(n).arg(r);
        md += "\n";
    }
    const std::vector<QStringList> pages = print(md);
    const std::vector<PrintedPage> printed = printedPages(QString::fromStdString(dir / "out.pdf"),
                                                          QString::fromStdString(dir.path()));
    ASSERT_EQ(printed.size(), pages.size());
    ASSERT_GE(pages.size(), 8u);
    for (size_t p = 0; p < printed.size(); ++p) {
        QString why;
        EXPECT_TRUE(footIsClean(printed[p], &why)) << "page " << p + 1 << ": " << why.toStdString();
    }
    int cut = 0;
    for (int n = 1; n <= 36; ++n) {
        const bool isShort = n % 3 != 0;
        const int head = pageOfRow(pages, 2, QString("head%1 ").arg(n));
        const int last = pageOfRow(pages, 2, QString("t%1r%2 ").arg(n).arg(isShort ? 2 : 14));
        ASSERT_GE(head, 0) << n;
        if (isShort) {
            EXPECT_EQ(head, last) << "the table of three rows " << n << " is cut";
        } else if (head != last) {
            ++cut;
            // A cut table keeps two rows with its header and its last two
            // rows together.
            EXPECT_EQ(pageOfRow(pages, 2, QString("t%1r2 ").arg(n)), head) << "table " << n;
            EXPECT_EQ(pageOfRow(pages, 2, QString("t%1r13 ").arg(n)), last) << "table " << n;
        }
    }
    EXPECT_GE(cut, 1) << "no table of fifteen rows met a page's foot";
}

// --- the text layer, a cell's edge, a list's bullets, a cut table's foot ------------

// The messages the manual lists: the first cells of the tables of its
// Messages chapter, "…" where the program puts a name.
QStringList listedMessages(const QString& markdown)
{
    QStringList messages;
    bool in = false, fenced = false;
    for (const QString& line : markdown.split('\n')) {
        if (line.startsWith("```"))
            fenced = !fenced;
        if (fenced)
            continue;
        if (line.startsWith("# "))
            in = line == "# Messages";
        const QString t = line.trimmed();
        if (!in || !t.startsWith('|') || t.startsWith("|---"))
            continue;
        QString cell = t.mid(1).section(QRegularExpression("(?<!\\\\)\\|"), 0, 0).trimmed();
        cell.remove('`').remove("**").replace("\\|", "|");
        if (cell != "message")
            messages << cell;
    }
    return messages;
}

// Whether `pdf`'s text layer, as pdftotext reads it in the order it was
// drawn, holds `text` (blanks as one).
TEST(PrintedManual, TheTextLayerHoldsPlainLettersAndEveryListedMessage)
{
    const QString pdf = env("ZQ640_MANUAL_PDF");
    // A line broken after a word's hyphen ("high-" "pass") joined again.
    const QRegularExpression brokenAtHyphen("(?<=\\w-) ");
    const QString text = run("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"}).simplified().remove(brokenAtHyphen);
    ASSERT_GT(text.size(), 10000);
    // No ligature: a search for "file" or a copied "Invalid file." meets
    // the letters themselves.
    QStringList ligatures;
    for (int i = 0; i < text.size(); ++i)
        if (text[i].unicode() >= 0xFB00 && text[i].unicode() <= 0xFB06)
            ligatures << text.mid(std::max(0, i - 12), 24);
    EXPECT_TRUE(ligatures.isEmpty()) << ligatures.size() << " ligatures, first: " << ligatures.value(0).toStdString();
    for (const char* word : {"file", "find", "first", "effect", "field", "flow", "differ", "offer"})
        EXPECT_TRUE(text.contains(QString(word))) << word;

    const QStringList messages = listedMessages(readText(env("ZQ640_MANUAL_SOURCE")));
    ASSERT_GE(messages.size(), 100);
    for (const QString& message : messages)
        for (const QString& piece : message.split(QChar(0x2026))) {
            const QString words = piece.simplified().remove(brokenAtHyphen);
            if (words.size() >= 3) {
                EXPECT_TRUE(text.contains(words)) << "\"" << message.toStdString() << "\": \"" << words.toStdString()
                                                  << "\" is not in the PDF's text";
            }
        }
}

// Each contents line is a link to the page it names: the heading's text
// and its number both lead there.
TEST(PrintedManual, EveryContentsLineLinksToItsPage)
{
    const std::vector<Heading> headings = headingsOf(readText(env("ZQ640_MANUAL_SOURCE")));
    ASSERT_GE(headings.size(), 20u);
    // Every piece of text with its page and the page it links to (-1: none).
    struct Piece {
        int page;
        QString text;
        int target;
    };
    std::vector<Piece> pieces;
    int page = 0;
    QRegularExpressionMatchIterator it =
        QRegularExpression("<page number=\"(\\d+)\"|<text [^>]*>(?:<a href=\"[^\"#]*#(\\d+)\">)?(.*?)(?:</a>)?</text>")
            .globalMatch(run("pdftohtml", {"-xml", "-i", "-stdout", "-q", env("ZQ640_MANUAL_PDF")}));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty())
            page = m.captured(1).toInt();
        else
            pieces.push_back({page, norm(QString(m.captured(3)).remove(QRegularExpression("</?[a-z]+>"))
                                             .replace("&quot;", "\"").replace("&amp;", "&")),
                              m.captured(2).isEmpty() ? -1 : m.captured(2).toInt()});
    }
    // The contents: from the title on page 2 to the first heading's page.
    int body = 0;
    for (const Piece& p : pieces)
        if (p.page == 2 && p.target > 0 && body == 0)
            body = p.target;
    ASSERT_GT(body, 2) << "no link on the contents' first page";
    std::vector<Piece> lines;
    QString text;
    int textTarget = -1;
    for (const Piece& p : pieces) {
        if (p.page < 2 || p.page >= body || (p.page == 2 && p.text == "Contents"))
            continue;
        // The page's own number at its foot.
        if (p.target < 0 && text.isEmpty() && p.text == QString::number(p.page))
            continue;
        EXPECT_GT(p.target, 0) << "\"" << p.text.toStdString() << "\" on page " << p.page << " links nowhere";
        if (!QRegularExpression("^\\d+$").match(p.text).hasMatch()) {
            text += (text.isEmpty() ? "" : " ") + p.text;
            EXPECT_TRUE(textTarget < 0 || textTarget == p.target) << text.toStdString();
            textTarget = p.target;
            continue;
        }
        EXPECT_EQ(textTarget, p.target) << "\"" << text.toStdString() << "\" and its number lead to different pages";
        EXPECT_EQ(p.text.toInt(), p.target) << "\"" << text.toStdString() << "\" names page " << p.text.toStdString()
                                            << " and leads to page " << p.target;
        lines.push_back({p.page, text, p.target});
        text.clear();
        textTarget = -1;
    }
    ASSERT_EQ(lines.size(), headings.size()) << "a linked line per heading";
    for (size_t i = 0; i < headings.size(); ++i)
        EXPECT_EQ(lines[i].text, headings[i].text);
}

// A quoted message or name is never broken at its hyphen ("read-" at a
// line's end, "only" on the next): a search for it in the viewer finds it.
// Read line by line as drawn: a line that ends in a word's hyphen within a
// quote it opened.
TEST(PrintedManual, AQuotedTextNeverBreaksAtItsHyphen)
{
    const QStringList lines =
        run("pdftotext", {"-raw", "-enc", "UTF-8", env("ZQ640_MANUAL_PDF"), "-"}).split(QRegularExpression("[\\n\\f]"));
    ASSERT_GT(lines.size(), 1000);
    int quotedHyphens = 0;
    for (const QString& line : lines) {
        quotedHyphens += line.count(QRegularExpression("\"[^\"]*\\w-\\w[^\"]*\""));
        if (QRegularExpression("\\w-$").match(line.trimmed()).hasMatch()) {
            EXPECT_EQ(line.count('"') % 2, 0) << "a quote breaks at its hyphen: " << line.toStdString();
        }
    }
    EXPECT_GE(quotedHyphens, 10) << "the quoted texts with a hyphen were not found";
}

// Where a person looks for these words, the manual answers.
TEST(PrintedManual, ASearchForWhatAPersonLooksForFindsIt)
{
    const QString text = run("pdftotext", {"-enc", "UTF-8", env("ZQ640_MANUAL_PDF"), "-"}).toLower();
    for (const char* word : {"latency", "buffer size", "undo", "uninstall"})
        EXPECT_TRUE(text.contains(QString(word))) << word;
}

// A page as pdftotext words and pdftoppm grey pixels at `scale` pixels a
// point.
struct FinePage {
    struct Word {
        QRectF box;
        QString text;
    };
    std::vector<Word> words;
    QImage image;
};

std::vector<FinePage> finePages(const QString& pdf, const QString& folder, int scale, int first = 0, int last = 0)
{
    std::vector<FinePage> pages;
    QStringList range;
    if (first > 0)
        range << "-f" << QString::number(first) << "-l" << QString::number(last);
    const QString xml = run("pdftotext", range + QStringList{"-bbox", pdf, "-"});
    const QRegularExpression item("<page width=|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                                  "yMax=\"([\\d.]+)\">([^<]*)</word>");
    QRegularExpressionMatchIterator it = item.globalMatch(xml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).isEmpty())
            pages.emplace_back();
        else if (!pages.empty())
            pages.back().words.push_back({QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                 QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                                          m.captured(5)});
    }
    run("pdftoppm", range + QStringList{"-r", QString::number(72 * scale), "-gray", "-png", pdf, folder + "/fine"});
    const QStringList files = QDir(folder).entryList({"fine-*.png"}, QDir::Files, QDir::Name);
    EXPECT_EQ(size_t(files.size()), pages.size());
    for (size_t p = 0; p < pages.size() && int(p) < files.size(); ++p)
        pages[p].image = QImage(folder + "/" + files[int(p)]);
    return pages;
}

bool dark(const QImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 200;
}

// The nearest vertical rule (ink in every row of the word's box) beside a
// word, within `reach` points to its right (side 1) or left (-1), in
// points; -1 for none.
double ruleBeside(const FinePage& page, const FinePage::Word& word, int scale, int side, double reach)
{
    const int top = int(std::ceil(word.box.top() * scale)), bottom = int(word.box.bottom() * scale);
    const int from = int(side > 0 ? std::ceil(word.box.right() * scale) : word.box.left() * scale);
    for (int k = 0; k <= reach * scale; ++k) {
        const int x = from + side * k;
        bool rule = bottom > top;
        for (int y = top; y < bottom && rule; ++y)
            rule = dark(page.image, x, y);
        if (rule)
            return double(k) / scale;
    }
    return -1;
}

// Whether the ink at (x, y) belongs to a mark that ends above `bottom`:
// a piece cut off from what is drawn below it (8-connected, at most a
// piece of a line long).
bool endsAbove(const QImage& image, int x, int y, int bottom, std::vector<char>& seen)
{
    std::vector<QPoint> todo{QPoint(x, y)};
    seen[size_t(y * image.width() + x)] = 1;
    bool above = true;
    int left = x, right = x;
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        if (p.y() >= bottom)
            above = false;
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = p.x() + dx, ny = p.y() + dy;
                if (dark(image, nx, ny) && !seen[size_t(ny * image.width() + nx)]) {
                    seen[size_t(ny * image.width() + nx)] = 1;
                    todo.emplace_back(nx, ny);
                }
            }
    }
    // A rule across the text (a table's top border) is no stray mark.
    return above && right - left < 40 * 2;
}

// A page shows nothing of the line before its first: no mark at the top of
// its text that ends there (the descenders of the previous page's last
// line), where a line's glyphs, a table's borders and a picture reach down.
TEST(PrintedManual, NoPageShowsTheLineBeforeItsFirst)
{
    TempDir dir;
    constexpr int kScale = 2;
    const std::vector<FinePage> pages = finePages(env("ZQ640_MANUAL_PDF"), QString::fromStdString(dir.path()), kScale);
    ASSERT_GE(pages.size(), 20u);
    // From a pixel above the text's top margin (where the clip cuts the
    // line before, its smoothed edge) to the band's foot, which the glyphs
    // of a first line reach below.
    const int top = int(20 / 25.4 * 72 * kScale) - 1;
    const int band = top + 1 + int(1.5 * kScale);
    for (size_t p = 2; p < pages.size(); ++p) {
        const QImage& image = pages[p].image;
        if (image.width() > image.height())
            continue;
        std::vector<char> seen(size_t(image.width() * image.height()), 0);
        int marks = 0, first = -1;
        for (int y = top; y < band; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (dark(image, x, y) && !seen[size_t(y * image.width() + x)] && endsAbove(image, x, y, band, seen)) {
                    ++marks;
                    if (first < 0)
                        first = x;
                }
        EXPECT_EQ(marks, 0) << "page " << p + 1 << ": " << marks << " marks above its first line, the first at "
                            << double(first) / kScale << " pt from the left";
    }
}

// Text in a table's cell stands off the cell's rules by its padding: code
// as wide as its column does not run to the rule.
TEST(PrintedManual, TextInATableStandsOffItsRules)
{
    TempDir dir;
    constexpr int kScale = 2;
    const std::vector<FinePage> pages = finePages(env("ZQ640_MANUAL_PDF"), QString::fromStdString(dir.path()), kScale);
    ASSERT_GE(pages.size(), 20u);
    int near = 0;
    for (size_t p = 0; p < pages.size(); ++p)
        for (const FinePage::Word& w : pages[p].words)
            for (int side : {-1, 1}) {
                const double gap = ruleBeside(pages[p], w, kScale, side, 6);
                if (gap >= 0 && gap < 6)
                    ++near;
                EXPECT_TRUE(gap < 0 || gap >= 3) << "page " << p + 1 << ": \"" << w.text.toStdString() << "\" is "
                                                 << gap << " pt from the rule on its " << (side > 0 ? "right" : "left");
            }
    EXPECT_GE(near, 100) << "the rules beside the table's words were not found";
}

TEST_F(PdfLayout, ALeadInAndAHeadingStayWithTheTableAfterThem)
{
    // Paragraphs of every length, so that what leads to each table meets
    // the foot of a page at every place.
    QString md = "# Lead-ins\n\n";
    for (int n = 1; n <= 40; ++n) {
        for (int l = 0; l < n % 13 + 1; ++l)
            md += "Words that fill a line of the page, and more of them until the line is full and wraps. ";
        md += "\n\n";
        if (n % 3 == 0)
            md += QString("## Heading%1\n\n").arg(n);
        md += n % 2 ? QString("The rows of lead%1 follow, and what each does:\n\n").arg(n)
                    : QString("A sentence lead%1 that introduces the table below it.\n\n").arg(n);
        md += QString("| head%1 | what |\n|---|---|\n").arg(n);
        for (int r = 1; r <= (n % 4 ? 3 : 12); ++r)
            md += QString("| t%1r%2 | a row of table %1 |\n").arg(n).arg(r);
        md += "\n";
    }
    const std::vector<QStringList> pages = print(md);
    ASSERT_GE(pages.size(), 10u);
    for (int n = 1; n <= 40; ++n) {
        const int lead = pageOfRow(pages, 2, n % 2 ? "The rows of" : "A sentence", QString("lead%1 ").arg(n));
        const int head = pageOfRow(pages, 2, QString("head%1 ").arg(n));
        ASSERT_GE(lead, 0) << n;
        EXPECT_EQ(lead, head) << "the lead-in of table " << n << " is on page " << lead + 1 << ", the table on "
                              << head + 1;
        if (n % 3 == 0) {
            EXPECT_EQ(pageOfRow(pages, 2, QString("Heading%1").arg(n)), head) << "heading " << n;
        }
    }
    for (size_t p = 2; p < pages.size(); ++p)
        EXPECT_FALSE(footOf(pages[p]).endsWith(':')) << "page " << p + 1 << " ends with " << footOf(pages[p]).toStdString();
}

// The width of the ink left of x0 on the rows top..bottom: a list's bullet.
int bulletWidth(const QImage& image, int x0, int top, int bottom)
{
    int first = -1, last = -1;
    for (int x = 0; x < x0; ++x)
        for (int y = top; y < bottom; ++y)
            if (dark(image, x, y)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

TEST_F(PdfLayout, AListItemThatBeginsWithCodeHasTheBulletOfTheOthers)
{
    print("# List\n\n- `codefirst` then words\n- plainfirst then words\n- **boldfirst** then words\n");
    TempDir images;
    constexpr int kScale = 4;
    const std::vector<FinePage> pages =
        finePages(QString::fromStdString(dir / "out.pdf"), QString::fromStdString(images.path()), kScale, 3, 3);
    ASSERT_EQ(pages.size(), 1u);
    std::map<QString, int> widths;
    for (const FinePage::Word& w : pages[0].words)
        if (w.text.endsWith("first"))
            widths[w.text] = bulletWidth(pages[0].image, int(w.box.left() * kScale) - 1, int(w.box.top() * kScale),
                                         int(w.box.bottom() * kScale));
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_GT(widths["plainfirst"], 4);
    EXPECT_EQ(widths["codefirst"], widths["plainfirst"]);
    EXPECT_EQ(widths["boldfirst"], widths["plainfirst"]);
}

// A table cut by a page is closed at the page's foot by a rule from its
// left border to its right one, no farther.
TEST_F(PdfLayout, TheRuleUnderACutTableEndsAtItsBorders)
{
    QString md = "# Table\n\n| key | what it does |\n|---|---|\n";
    for (int r = 1; r <= 60; ++r)
        md += QString("| row%1 | the text of this row |\n").arg(r);
    const std::vector<QStringList> text = print(md);
    ASSERT_GE(text.size(), 4u);
    TempDir images;
    constexpr int kScale = 4;
    const std::vector<FinePage> pages =
        finePages(QString::fromStdString(dir / "out.pdf"), QString::fromStdString(images.path()), kScale, 3, 3);
    ASSERT_EQ(pages.size(), 1u);
    const QImage& image = pages[0].image;
    // The borders: the leftmost and rightmost columns of ink down the
    // middle third of the page.
    const int y0 = image.height() / 3, y1 = 2 * image.height() / 3;
    auto border = [&](int x) {
        for (int y = y0; y < y1; ++y)
            if (!dark(image, x, y))
                return false;
        return true;
    };
    int left = -1, right = -1;
    for (int x = 0; x < image.width(); ++x)
        if (border(x)) {
            if (left < 0)
                left = x;
            right = x;
        }
    ASSERT_GT(right, left + 100) << "no table borders found";
    // The last rule above the page's number: its ink from end to end.
    int rule = -1;
    for (int y = image.height() - int(kTextFoot * kScale); y > y1 && rule < 0; --y) {
        int run = 0, longest = 0;
        for (int x = left; x <= right; ++x) {
            run = dark(image, x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest > (right - left) / 2)
            rule = y;
    }
    ASSERT_GT(rule, 0) << "the cut table is not closed";
    int from = left, to = right;
    while (dark(image, from - 1, rule))
        --from;
    while (dark(image, to + 1, rule))
        ++to;
    EXPECT_LE(to - right, 1) << "the closing rule runs " << double(to - right) / kScale << " pt past the right border";
    EXPECT_LE(left - from, 1) << "the closing rule runs " << double(left - from) / kScale << " pt past the left border";
}

}  // namespace

