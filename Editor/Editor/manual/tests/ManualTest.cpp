// The operation manual: the PDF the build stages in the application's
// English resources holds every heading of its Markdown text, in order,
// each chapter on a page of its own, and every picture the text shows; the
// renderer refuses a text whose pictures are missing or not the tree's own.
#include "ManualRender.h"
#include "TestApp.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {

// A heading as the page text is searched for it: `level` is the number of `#` signs (1 to 6), and
// `text` has been through plain(), since the printed page shows no Markdown marks.
struct Heading {
    int level = 0;
    QString text;
};

// simplified() at the end collapses runs of blanks as pdfPages() does for its pages, so the two
// can be compared. "**Open** the [file](a.md)" becomes "Open the file".
QString plain(QString text)
{
    // Inline marks of Markdown: links keep their text, code and emphasis
    // marks go.
    text.replace(QRegularExpression("\\[([^\\]]*)\\]\\([^)]*\\)"), "\\1");
    text.remove('`');
    text.remove("**");
    return text.simplified();
}

// The headings of a Markdown text, outside fenced code.
std::vector<Heading> headingsOf(const QString& markdown)
{
    std::vector<Heading> headings;
    bool fenced = false;
    const QRegularExpression heading("^(#{1,6})\\s+(.*)$");
    for (const QString& line : markdown.split('\n')) {
        // A fence line switches the state and is skipped itself; without this, a shell comment
        // such as "# build" inside a code block would count as a chapter.
        if (line.startsWith("```")) {
            fenced = !fenced;
            continue;
        }
        const QRegularExpressionMatch m = heading.match(line);
        if (!fenced && m.hasMatch())
            headings.push_back({int(m.captured(1).size()), plain(m.captured(2))});
    }
    return headings;
}

// The pictures a Markdown text references (a title may follow the path).
QSet<QString> picturesOf(const QString& markdown)
{
    // A set, so a picture shown twice counts once when compared with the image objects of the PDF.
    QSet<QString> names;
    // The path ends at the first blank or closing bracket: `![a](pic.png "Title")` gives
    // "pic.png".
    QRegularExpressionMatchIterator it =
        QRegularExpression("!\\[[^\\]]*\\]\\(([^)\\s]+)(?:\\s+\"[^\"]*\")?\\)").globalMatch(markdown);
    while (it.hasNext())
        names.insert(it.next().captured(1));
    return names;
}

// A file that cannot be opened and an empty one both give an empty string, so callers check for
// that before relying on the text.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of each page of a PDF, through poppler's pdftotext; pages are
// separated by form feeds. Fails the test when the PDF cannot be read.
QStringList pdfPages(const QString& pdf)
{
    const QString tool = QStandardPaths::findExecutable("pdftotext");
    // An ASSERT macro returns void and cannot be used in a function with a result, hence EXPECT
    // followed by an explicit return.
    EXPECT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils) is not installed";
    if (tool.isEmpty())
        return {};
    QProcess p;
    // The last "-" makes pdftotext write to standard output instead of a file.
    p.start(tool, {"-enc", "UTF-8", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split('\f');
    // A form feed also follows the last page: "A\fB\f" splits into three pieces, and the empty
    // third is no page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    // The writer sets "fi", "ff" and the like as ligatures; compared as letters.
    for (QString& page : pages)
        page = page.normalized(QString::NormalizationForm_KC).simplified();
    return pages;
}

// The image objects of a PDF (the bytes hold binary streams: searched as
// bytes).
int imagesIn(const QByteArray& pdf)
{
    int n = 0;
    // Both spellings of the entry are valid PDF. They differ in the blank, so no object is counted
    // twice.
    for (const char* mark : {"/Subtype /Image", "/Subtype/Image"})
        for (int at = pdf.indexOf(mark); at >= 0; at = pdf.indexOf(mark, at + 1))
            ++n;
    return n;
}

QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

TEST(StagedManual, IsAPdfWithEveryHeadingOfItsTextInOrder)
{
    const QString source = readText(env("ZQ640_MANUAL_SOURCE"));
    ASSERT_FALSE(source.isEmpty()) << env("ZQ640_MANUAL_SOURCE").toStdString();
    const QByteArray pdf = readBytes(env("ZQ640_MANUAL_PDF"));
    ASSERT_TRUE(pdf.startsWith("%PDF-")) << "no PDF at " << env("ZQ640_MANUAL_PDF").toStdString();
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF")) << "the PDF is cut short";

    const std::vector<Heading> headings = headingsOf(source);
    ASSERT_GE(headings.size(), 20u) << "the manual has lost its chapters";
    const QStringList pages = pdfPages(env("ZQ640_MANUAL_PDF"));
    ASSERT_FALSE(pages.isEmpty());
    const QString all = pages.join(' ');
    // The search position only moves forward, so a heading that occurs twice in the text must be
    // found twice. A missing heading leaves it where it was, and the later ones are still checked.
    int from = 0;
    for (const Heading& h : headings) {
        const int at = all.indexOf(h.text, from);
        EXPECT_GE(at, 0) << "heading \"" << h.text.toStdString() << "\" not found after the one before it";
        if (at >= 0)
            from = at + h.text.size();
    }
    // Each chapter begins a page.
    for (const Heading& h : headings) {
        // Only level 1 headings are chapters. The first heading is recognised by its address,
        // which works because the loop takes references, not copies.
        if (h.level != 1 || &h == &headings.front())
            continue;
        const bool begins = std::any_of(pages.begin(), pages.end(),
                                        [&](const QString& page) { return page.startsWith(h.text); });
        EXPECT_TRUE(begins) << "chapter \"" << h.text.toStdString() << "\" does not begin a page";
    }
}

TEST(StagedManual, ShowsEveryPictureOfItsText)
{
    const QString source = readText(env("ZQ640_MANUAL_SOURCE"));
    const QSet<QString> pictures = picturesOf(source);
    // The minimum also keeps the comparison below from passing as 0 == 0 when neither file could
    // be read.
    ASSERT_GE(pictures.size(), 4) << "the manual shows the programs' windows";
    // Only the numbers are compared, not which picture is which. A picture with transparency may
    // bring a soft mask, which is an image object of its own and would be counted too.
    EXPECT_EQ(imagesIn(readBytes(env("ZQ640_MANUAL_PDF"))), pictures.size());
}

// Gives each test a folder with a small picture and an earlier out.pdf; render() adds the text
// beside them, so relative picture paths resolve there.
class ManualRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(QString::fromStdString(dir / "pic.png")));
        // Plain text that no renderer would produce: if it is still there after a refused render,
        // the output was not touched.
        dir.write("out.pdf", "the earlier manual");
    }

    // Overwrites manual.md on each call but leaves out.pdf to the renderer, so one test can try
    // several texts in turn.
    bool render(const std::string& markdown, QString* error)
    {
        dir.write("manual.md", markdown);
        return manual::renderPdf(QString::fromStdString(dir / "manual.md"), QString::fromStdString(dir / "out.pdf"),
                                 "Test", error);
    }

    TempDir dir;
};

TEST_F(ManualRenderTest, PrintsHeadingsAndPicturesToPdf)
{
    QString error;
    ASSERT_TRUE(render("# First\n\nText.\n\n![a picture](pic.png)\n\n# Second\n\nMore.\n", &error))
        << error.toStdString();
    const QByteArray pdf = readBytes(QString::fromStdString(dir / "out.pdf"));
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(imagesIn(pdf), 1);
    const QStringList pages = pdfPages(QString::fromStdString(dir / "out.pdf"));
    ASSERT_EQ(pages.size(), 2) << "a chapter begins a page";
    // pdfPages() turns line breaks into single blanks, so the heading and the paragraph below it
    // read as one line.
    EXPECT_TRUE(pages[0].startsWith("First Text."));
    EXPECT_TRUE(pages[1].startsWith("Second More."));
}

TEST_F(ManualRenderTest, WidePicturesAreScaledToThePage)
{
    QImage wide(2000, 500, QImage::Format_RGB32);
    wide.fill(Qt::white);
    ASSERT_TRUE(wide.save(QString::fromStdString(dir / "wide.png")));
    // Loaded without printing, because the sizes are read from the document's image formats and
    // not from a PDF.
    dir.write("manual.md", "![wide](wide.png) ![small](pic.png)\n");
    QTextDocument doc;
    QStringList pictures;
    QString error;
    ASSERT_TRUE(manual::loadManual(QString::fromStdString(dir / "manual.md"), doc, &pictures, &error));
    EXPECT_EQ(pictures, QStringList({"wide.png", "pic.png"}));
    std::vector<QSizeF> sizes;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                sizes.emplace_back(f.width(), f.height());
            }
    ASSERT_EQ(sizes.size(), 2u);
    // The proportions are kept: 2000 x 500 is 4:1, so a height of 160 goes with a width of 640
    // (500 * 640 / 2000 = 160).
    EXPECT_EQ(sizes[0], QSizeF(manual::kMaxImageWidth, 160));
    // A picture narrower than the limit keeps its own size and is not enlarged.
    EXPECT_EQ(sizes[1], QSizeF(40, 20));
}

TEST_F(ManualRenderTest, RefusesPicturesThatAreMissingOrNotBesideTheText)
{
    const struct {
        const char* why;
        // A std::string, because the absolute path case is put together at run time and a plain
        // pointer into that temporary would dangle.
        std::string markdown;
        const char* inError;
    } kCases[] = {
        {"missing", "# A\n\n![gone](gone.png)\n", "gone.png"},
        {"not a picture", "# A\n\n![text](manual.md)\n", "not a picture"},
        {"fetched from the net", "# A\n\n![net](https://example.invalid/x.png)\n", "relative"},
        {"absolute path", "# A\n\n![abs](" + (dir / "pic.png") + ")\n", "relative"},
    };
    // The "not a picture" case names manual.md itself, which render() has just written: the file
    // exists, so the refusal must come from its content.
    for (const auto& c : kCases) {
        QString error;
        EXPECT_FALSE(render(c.markdown, &error)) << c.why;
        EXPECT_TRUE(error.contains(c.inError)) << c.why << ": " << error.toStdString();
        // out.pdf is not restored between cases, so a case that overwrites it makes the following
        // ones fail here as well.
        EXPECT_EQ(readTextFile(dir / "out.pdf"), "the earlier manual") << c.why << ": the old PDF stays";
    }
}

}  // namespace
