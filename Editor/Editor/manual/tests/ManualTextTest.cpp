// The operation manual's text against the programs: every command-line
// option it names is in that tool's --help (the staged tools are run), every
// simulator command it names is one the simulator knows, every message it
// quotes is in the sources, every message the sources give a person is in
// its Messages tables (or marked, with a reason, as no message), and every
// menu path it names is made of entries the programs' menus have.
#include "DevSimProcess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

// Regular files only, at most 8 MB.
QString readText(const QString& path)
{
    QFile f(path);
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (8 << 20))
        return QString();
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.read(8 << 20)) : QString();
}

// The manual as units a statement does not cross: a paragraph or list item
// (its lines joined), a table row, or a line of code (continuations
// joined). Each knows the headings above it.
struct Unit {
    QString text;  // code marks and emphasis removed from prose
    QString raw;   // as written
    QStringList headings;  // level 1 first
    bool code = false;
    bool tableRow = false;
    bool tableHead = false;  // the first row of a table
};

std::vector<Unit> unitsOf(const QString& markdown)
{
    std::vector<Unit> units;
    QStringList headings;
    QString pending;
    bool fenced = false;
    auto flush = [&]() {
        const QString text = pending.simplified();
        if (!text.isEmpty())
            units.push_back({text, text, headings, false, false, false});
        pending.clear();
    };
    const QRegularExpression heading("^(#{1,6})\\s+(.*)$");
    QString codeLine;
    bool inTable = false;
    for (const QString& line : markdown.split('\n')) {
        const bool wasTable = inTable;
        inTable = !fenced && line.trimmed().startsWith('|');
        if (line.startsWith("```")) {
            flush();
            fenced = !fenced;
            continue;
        }
        if (fenced) {
            codeLine += line;
            if (codeLine.endsWith('\\')) {
                codeLine.chop(1);
                continue;
            }
            units.push_back({codeLine.simplified(), codeLine.simplified(), headings, true, false, false});
            codeLine.clear();
            continue;
        }
        const QRegularExpressionMatch h = heading.match(line);
        if (h.hasMatch()) {
            flush();
            const int level = h.captured(1).size();
            while (headings.size() >= level)
                headings.removeLast();
            while (headings.size() < level - 1)
                headings << QString();
            headings << h.captured(2);
            continue;
        }
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith('|')) {
            flush();
            units.push_back({trimmed, trimmed, headings, false, true, !wasTable});
        } else if (trimmed.isEmpty() || trimmed.startsWith("- ") || QRegularExpression("^\\d+\\. ").match(trimmed).hasMatch() ||
                   trimmed.startsWith("![")) {
            flush();
            pending = trimmed;
        } else {
            pending += ' ' + trimmed;
        }
    }
    flush();
    for (Unit& u : units)
        if (!u.code)
            u.text.remove('`').remove("**");
    return units;
}

QStringList cellsOf(const QString& row)
{
    QStringList cells = row.split('|');
    if (!cells.isEmpty())
        cells.removeFirst();
    if (!cells.isEmpty())
        cells.removeLast();
    for (QString& c : cells)
        c = c.trimmed();
    return cells;
}

// The rows of every table whose header is `header` (below the section
// `section` when one is named), header and rule left out.
std::vector<QStringList> tableRows(const std::vector<Unit>& units, const QStringList& header,
                                   const QString& section = QString())
{
    std::vector<QStringList> rows;
    bool in = false;
    for (const Unit& u : units) {
        if (!u.tableRow)
            in = false;
        else if (u.tableHead)
            in = cellsOf(u.text) == header && (section.isEmpty() || u.headings.value(1) == section);
        else if (in && !u.text.startsWith("|---"))
            rows.push_back(cellsOf(u.text));
    }
    return rows;
}

class ManualTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manual = readText(env("ZQ640_MANUAL_SOURCE"));
        ASSERT_FALSE(manual.isEmpty()) << env("ZQ640_MANUAL_SOURCE").toStdString();
        units = unitsOf(manual);
        source = env("ZQ640_SOURCE_DIR");
        ASSERT_FALSE(source.isEmpty());
    }

    QString manual;
    std::vector<Unit> units;
    QString source;
};

// --- options -----------------------------------------------------------------

// Every tool on the stage's bin/ that a person runs.
const char* const kTools[] = {"zq640-devsim", "stavio-host", "qpx3host",    "zq640-handover",
                              "zq640-stage",  "dodevaz-wav", "aurel_ir_wav", "aurel_calibrate"};

// What `tool --help` prints, on either stream.
QString helpOf(const QString& tool)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(env("ZQ640_STAGE_DIR") + "/bin/" + tool, {"--help"});
    if (!p.waitForStarted(10000))
        return QString();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromLocal8Bit(p.readAll());
}

QRegularExpression wordOf(const QString& word)
{
    return QRegularExpression("(?<![\\w-])" + QRegularExpression::escape(word) + "(?![\\w-])");
}

// The tool a unit's options belong to where the unit does not name one:
// the nearest heading that names a tool.
QString toolOfHeadings(const QStringList& headings)
{
    for (int i = headings.size() - 1; i >= 0; --i)
        for (const char* tool : kTools)
            if (wordOf(tool).match(headings[i]).hasMatch())
                return tool;
    return QString();
}

struct NamedOption {
    QString option;
    QString tool;  // empty: named without a tool
    QString where;
};

// Every --option of the text with the tool it belongs to: the tool named
// last before it in its unit, else the one its section is about.
std::vector<NamedOption> optionsOf(const std::vector<Unit>& units)
{
    std::vector<NamedOption> found;
    const QRegularExpression option("(?<![\\w-])--[a-z][a-z0-9-]*");
    for (const Unit& u : units) {
        QMap<int, QString> toolAt;
        for (const char* tool : kTools) {
            QRegularExpressionMatchIterator it = wordOf(tool).globalMatch(u.text);
            while (it.hasNext())
                toolAt.insert(int(it.next().capturedStart()), tool);
        }
        QRegularExpressionMatchIterator it = option.globalMatch(u.text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            QString tool = toolOfHeadings(u.headings);
            for (auto t = toolAt.cbegin(); t != toolAt.cend() && t.key() < m.capturedStart(); ++t)
                tool = t.value();
            found.push_back({m.captured(), tool, u.text.left(90)});
        }
    }
    return found;
}

TEST_F(ManualTextTest, EveryOptionItNamesIsInThatToolsHelp)
{
    QMap<QString, QString> help;
    for (const char* tool : kTools) {
        help[tool] = helpOf(tool);
        EXPECT_FALSE(help[tool].isEmpty()) << tool << " --help printed nothing";
    }
    const std::vector<NamedOption> options = optionsOf(units);
    ASSERT_GE(options.size(), 30u) << "the manual's options were not found";
    for (const NamedOption& o : options) {
        if (o.tool.isEmpty()) {
            bool anywhere = false;
            for (const QString& text : help)
                anywhere = anywhere || wordOf(o.option).match(text).hasMatch();
            EXPECT_TRUE(anywhere) << o.option.toStdString() << " is no tool's option, in: " << o.where.toStdString();
        } else {
            EXPECT_TRUE(wordOf(o.option).match(help[o.tool]).hasMatch())
                << o.option.toStdString() << " is not in `" << o.tool.toStdString()
                << " --help`, in: " << o.where.toStdString();
        }
    }
}

TEST_F(ManualTextTest, OptionsBelongToTheToolNamedBeforeThemOrToTheirSection)
{
    const std::vector<Unit> sample = unitsOf("# Tools\n\nRun `qpx3host run M --with S` and `zq640-handover high --hold 5`.\n\n"
                                             "## zq640-devsim: the simulator\n\n| `--rate HZ` | the rate |\n\n"
                                             "Without `--seed`.\n\n```\nstavio-host \\\n  --modules DIR\n```\n\n# Other\n\nA `--stray` one.\n");
    const std::vector<NamedOption> found = optionsOf(sample);
    std::vector<std::pair<std::string, std::string>> got;
    for (const NamedOption& o : found)
        got.emplace_back(o.option.toStdString(), o.tool.toStdString());
    const std::vector<std::pair<std::string, std::string>> want = {
        {"--with", "qpx3host"},       {"--hold", "zq640-handover"}, {"--rate", "zq640-devsim"},
        {"--seed", "zq640-devsim"},   {"--modules", "stavio-host"}, {"--stray", ""}};
    EXPECT_EQ(got, want);
}

// --- the stage's folder -------------------------------------------------------------

// A person has the stage, not the source tree: outside the developers'
// chapter the commands are given from the stage's folder, and each program
// or folder they name is there.
TEST_F(ManualTextTest, CommandsAreGivenFromTheStagesFolderAndNameWhatIsThere)
{
    const QString stage = env("ZQ640_STAGE_DIR");
    ASSERT_FALSE(stage.isEmpty());
    const QRegularExpression named("(?<![\\w/.-])((?:bin|QPX3|HostExtensions)(?:/[A-Za-z0-9_.-]+)*|mixDeck ZQ640\\.app/mixDeck ZQ640)");
    int paths = 0, sourceTree = 0;
    for (const Unit& u : units) {
        if (u.headings.value(0) == "For developers")
            continue;
        if (u.raw.contains("build/stage/") || u.raw.contains("build-test/"))
            ++sourceTree;
        QStringList code;
        if (u.code) {
            code << u.raw;
        } else {
            QRegularExpressionMatchIterator span = QRegularExpression("`([^`]+)`").globalMatch(u.raw);
            while (span.hasNext())
                code << span.next().captured(1);
        }
        for (const QString& c : code) {
            QRegularExpressionMatchIterator it = named.globalMatch(c);
            while (it.hasNext()) {
                const QString path = it.next().captured(1);
                ++paths;
                EXPECT_TRUE(QFileInfo::exists(stage + "/" + path))
                    << path.toStdString() << " is not on the stage, in: " << u.text.left(90).toStdString();
            }
        }
    }
    EXPECT_GE(paths, 15) << "the commands' programs were not found";
    EXPECT_LE(sourceTree, 1) << "only the stage's own description names the build's folder";
}

// --- simulator commands ----------------------------------------------------------

TEST_F(ManualTextTest, EverySimulatorCommandItNamesIsOneTheSimulatorKnows)
{
    devsim::DevSimProcess sim;
    ASSERT_TRUE(sim.running()) << sim.output();
    const QString help = QString::fromStdString(sim.text("help"));
    ASSERT_FALSE(help.startsWith("ERROR")) << help.toStdString();
    // The commands: each line's first word, and the words of "a | b" lines;
    // "help" answered the list itself.
    QSet<QString> known{"help"};
    for (const QString& line : help.split('\n')) {
        const QRegularExpressionMatch m = QRegularExpression("^([a-z][a-z-]*)(?:\\s*\\|\\s*([a-z][a-z-]*))?").match(line);
        if (m.hasMatch()) {
            known << m.captured(1);
            if (!m.captured(2).isEmpty())
                known << m.captured(2);
        }
    }
    ASSERT_TRUE(known.contains("plug") && known.contains("unplug") && known.contains("meter")) << help.toStdString();

    // Commands in code: code lines and `...` spans of the prose.
    QStringList named;
    const QRegularExpression ctl("(?<![\\w-])ctl\\s+([a-z][a-z-]*)");
    for (const Unit& u : units) {
        QStringList code{u.raw};
        if (!u.code) {
            code.clear();
            QRegularExpressionMatchIterator span = QRegularExpression("`([^`]+)`").globalMatch(u.raw);
            while (span.hasNext())
                code << span.next().captured(1);
        }
        for (const QString& c : code) {
            QRegularExpressionMatchIterator it = ctl.globalMatch(c);
            while (it.hasNext())
                named << it.next().captured(1);
        }
    }
    // The first column of the command tables: their first words.
    for (const QStringList& row : tableRows(units, {"command", "does"}))
        for (const QString& entry : row.value(0).split(QRegularExpression(",\\s*")))
            named << entry.section(' ', 0, 0);
    ASSERT_GE(named.size(), 15) << "the manual's simulator commands were not found";
    for (const QString& c : named)
        EXPECT_TRUE(known.contains(c)) << "`zq640-devsim ctl " << c.toStdString() << "` is not a command of the simulator";
}

QRegularExpression listedPattern(const QString& listed);

// What `zq640-devsim ctl` refuses a command with is the row the manual has
// for that case, word for word but for what "…" stands for.
TEST_F(ManualTextTest, TheSimulatorsRefusalsAreTheRowsThatDescribeThem)
{
    devsim::DevSimProcess sim;
    ASSERT_TRUE(sim.running()) << sim.output();
    const std::vector<QStringList> rows = tableRows(units, {"message", "meaning and what to do"}, "The simulated interface");
    ASSERT_GE(rows.size(), 10u) << "the simulator's messages were not found";
    const struct {
        QStringList command;
        const char* row;
    } kCases[] = {
        {{}, "a command is needed"},
        {{" "}, "a command is needed"},
        {{"set", "9999", "0", "1"}, "no parameter … on channel …"},
        {{"get", "9999", "0"}, "no parameter … on channel …"},
        {{"set", "16", "28", "1"}, "no parameter … on channel …"},
        {{"set", "126", "1", "65", "999"}, "the memory refuses parameter … on channel … element …"},
        {{"set", "16", "3", "500"}, "parameter … takes …, not …"},
        {{"frobnicate"}, "unknown command \"…\"; see …"},
        {{"plug", "now"}, "… takes no arguments"},
        {{"rate", "12345"}, "the device runs at 44100, 48000, 88200 or 96000 Hz, not …"},
        {{"image", "nothing"}, "usage: …"},
        {{"fault", "bogus"}, "unknown fault …; see …"},
        {{"fault", "split"}, "fault split needs N, the largest piece in bytes (0..1048576; 0: off)"},
        {{"fault", "garbage", "maybe"}, "fault garbage needs on or off"},
        {{"fault", "write-fail", "x"}, "fault … takes at most N, a number of writes (0..1048576)"},
        {{"fault", "truncate", "3"}, "fault … takes no value"},
    };
    for (const auto& c : kCases) {
        const QString name = "ctl " + c.command.join(' ');
        QProcess p;
        p.start(env("ZQ640_STAGE_DIR") + "/bin/zq640-devsim",
                QStringList{"ctl", "--socket", QString::fromStdString(sim.socket())} + c.command);
        ASSERT_TRUE(p.waitForFinished(60000)) << name.toStdString();
        EXPECT_EQ(p.exitCode(), 2) << name.toStdString();
        const QString said = QString::fromLocal8Bit(p.readAllStandardError()).section('\n', 0, 0);
        ASSERT_TRUE(said.startsWith("zq640-devsim: ")) << name.toStdString() << ": " << said.toStdString();
        const QString text = said.mid(int(strlen("zq640-devsim: ")));
        const QString row = QString::fromUtf8(c.row);
        const bool listed = std::any_of(rows.begin(), rows.end(), [&](const QStringList& r) { return r.value(0) == row; });
        EXPECT_TRUE(listed) << name.toStdString() << ": the manual has no row \"" << c.row << "\"";
        EXPECT_TRUE(QRegularExpression(listedPattern(row).pattern() + "\\s*$").match(text).hasMatch())
            << name.toStdString() << " says \"" << text.toStdString() << "\", where the manual's row says \"" << c.row << "\"";
    }
}

// --- messages ----------------------------------------------------------------------

// What the stage holds although its sources lie below a tests folder.
const char* const kProductionBelowTests[] = {"QPX3/module/tests/servicemodule"};

// The production sources as one text: every file of the tree's code
// folders but tests, benchmarks and fuzz targets; string literals split over
// lines joined, escaped quotes as quotes.
QString sourceText(const QString& root)
{
    QString all;
    std::vector<std::string> folders;
    for (const char* top : {"Editor", "host", "hosts", "sim", "QPX3", "Common", "MemAPI", "platform"})
        folders.push_back((root + "/" + top).toStdString());
    for (const char* staged : kProductionBelowTests)
        folders.push_back((root + "/" + staged).toStdString());
    const QRegularExpression wanted("\\.(cpp|h|srf|xml)$");
    while (!folders.empty()) {
        const std::string dir = folders.back();
        folders.pop_back();
        DIR* d = ::opendir(dir.c_str());
        if (!d)
            continue;
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == ".." || name == "tests" || name == "bench" || name == "fuzz")
                continue;
            const std::string path = dir + "/" + name;
            struct stat st;
            if (::lstat(path.c_str(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode))
                folders.push_back(path);
            else if (S_ISREG(st.st_mode) && wanted.match(QString::fromStdString(name)).hasMatch())
                all += readText(QString::fromStdString(path)) + '\n';
        }
        ::closedir(d);
    }
    all.replace(QRegularExpression("\"\\s*\\n\\s*\""), QString());
    all.replace("\\\"", "\"");
    return all;
}

// A quoted message as a pattern over the sources: "…" stands for any text,
// a number for itself or a placeholder, a space for any white space, the
// quotes between two pieces of a streamed line or a rich text's break.
QRegularExpression messagePattern(const QString& message)
{
    QString pattern;
    const QRegularExpression piece("(…|\\.\\.\\.)|(\\d+)|(\\s+)|(.)");
    QRegularExpressionMatchIterator it = piece.globalMatch(message);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty())
            pattern += "[\\s\\S]{0,80}?";  // a source's expression may go on to the next line
        else if (!m.captured(2).isEmpty())
            pattern += "(?:" + m.captured(2) + "|%\\d|%[a-z]+|\\{\\d+\\})";
        else if (!m.captured(3).isEmpty())
            pattern += "(?:\\s|\\\\n|\"|<BR>|</?B>)+";
        else
            pattern += QRegularExpression::escape(m.captured(4));
    }
    return QRegularExpression(pattern);
}

// The messages the text quotes: the first column of its table of messages,
// and every quoted sentence (ending in . ? or !) of its prose.
QStringList messagesOf(const std::vector<Unit>& units)
{
    QStringList messages;
    for (const QStringList& row : tableRows(units, {"message", "meaning and what to do"}))
        messages << row.value(0);
    for (const Unit& u : units) {
        if (u.code || u.tableRow)
            continue;
        // Quotes pair up in their order: every second piece is quoted.
        const QStringList pieces = u.text.split('"');
        for (int i = 1; i < pieces.size() - 1; i += 2) {
            const QString text = pieces[i].trimmed();
            if (text.contains(' ') && QRegularExpression("[.?!]$").match(text).hasMatch())
                messages << text;
        }
    }
    return messages;
}

TEST_F(ManualTextTest, EveryMessageItQuotesIsInTheSources)
{
    const QString sources = sourceText(source);
    ASSERT_GT(sources.size(), 1000000) << "the sources were not found below " << source.toStdString();
    const QStringList messages = messagesOf(units);
    ASSERT_GE(messages.size(), 15) << "the manual's messages were not found";
    for (const QString& m : messages)
        EXPECT_TRUE(messagePattern(m).match(sources).hasMatch()) << "\"" << m.toStdString() << "\" is in no source";
}

// The messages chapter lists the messages a person meets: those of the
// mixer's files and dialogs, the updater's and the DAW host's, each with
// what it means.
TEST_F(ManualTextTest, TheMessagesTablesListTheMessagesAPersonMeets)
{
    const std::vector<QStringList> rows = tableRows(units, {"message", "meaning and what to do"});
    QStringList listed;
    for (const QStringList& row : rows) {
        listed << row.value(0);
        EXPECT_GE(row.value(1).size(), 20) << "\"" << row.value(0).toStdString() << "\" says nothing of what to do";
    }
    EXPECT_GE(listed.size(), 30);
    const char* const kMet[] = {
        "No device found.",
        "Cannot use USB port; it is being used by another application.",
        "… already exists. Do you want to overwrite it?",
        "cannot write …: the file is read-only",
        "cannot write …: not a regular file",
        "Failed to write file (…).",
        "Parameter is modified. OK?",
        "Failed to load preset file.",
        "Failed to save preset file.",
        "This preset file doesn't match effect type.",
        "The folder … doesn't exist.",
        "Your software is the latest version.",
        "Invalid file.",
        "Save changes to …?",
        "the preset \"…\" could not be loaded",
        "Save the changes to \"…\"?",
        "Download completed.",
        "stavio-host: default pool: …; settings are kept for this run only",
    };
    for (const char* m : kMet)
        EXPECT_TRUE(listed.contains(QString::fromUtf8(m))) << "the messages do not list \"" << m << "\"";
}

TEST(ManualMessagePattern, TakesPlaceholdersEllipsesAndBrokenLines)
{
    const QString sources = "tr(\"Copy Mix %1 settings to Mix %2 settings?\")\n"
                            "tr(\"Failed to load \"%1\" document.\")\n"
                            "tr(\"No program to show documents is installed (x).\\nThe document\")\n"
                            "qWarning() << \"mixDeck ZQ640: not saved to\" << path << \":\" << error;\n"
                            "tx(\"The system starts the %1 update.<BR><BR>Close others.<BR><B>While\")\n";
    EXPECT_TRUE(messagePattern("mixDeck ZQ640: not saved to … : …").match(sources).hasMatch());
    EXPECT_TRUE(messagePattern("The system starts the … update. Close others. While").match(sources).hasMatch());
    EXPECT_TRUE(messagePattern("Copy Mix 1 settings to Mix 2 settings?").match(sources).hasMatch());
    EXPECT_TRUE(messagePattern("Failed to load \"…\" document.").match(sources).hasMatch());
    EXPECT_TRUE(messagePattern("installed (x). The document").match(sources).hasMatch());
    EXPECT_FALSE(messagePattern("Copy Mix 1 settings to Mix 2 scenes?").match(sources).hasMatch());
    EXPECT_FALSE(messagePattern("Failed to load the document.").match(sources).hasMatch());
}

// --- messages in the sources -----------------------------------------------------

// Where a program says something to a person, in every production folder:
// the texts of its windows (translated texts, reports and questions,
// alerts, notices kept as constants), the lines it writes on its error
// output, the refusals it hands to a helper that tells them (a reply of
// the simulator, a parse failure), and every reason it keeps for a message
// (error, why, reason: "cannot read …: not a regular file"). A text built
// in a variable first is followed to where the variable is set.
const char* const kSourceFolders[] = {"Editor", "host", "hosts", "sim", "QPX3", "Common", "MemAPI", "platform"};
// Folders that are not run by a person: tests and their support, benchmarks,
// fuzz targets, and the build's own tools (the manual's printer, the
// artwork and bitmap makers).
const QRegularExpression kNotProduction("(^|/)(tests|bench|fuzz)(/|$)|^Editor/Editor/(manual|artwork)(/|$)|"
                                        "^QPX3/[^/]+/editor/tools(/|$)");

struct SourceMessage {
    QString file;
    QString text;  // "…" where the program puts a name, a number or a reason
};

// From the character after `open` (an opening bracket, or the start of an
// expression ended by ';') to its end: the arguments at the first level,
// string and character literals read whole.
QStringList argumentsAt(const QString& text, int open, bool toSemicolon)
{
    QStringList args;
    QString current;
    int depth = toSemicolon ? 1 : 0;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '"' || c == '\'') {
            int k = i + 1;
            while (k < text.size() && text[k] != c && text[k] != '\n')
                k += text[k] == '\\' ? 2 : 1;
            current += text.mid(i, k - i + 1);
            i = k;
            continue;
        }
        if (c == '(' || c == '[' || c == '{') {
            if (++depth == 1)
                continue;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) {
                args << current;
                return args;
            }
        } else if (c == ',' && depth == 1 && !toSemicolon) {
            args << current;
            current.clear();
            continue;
        } else if (c == ';' && (toSemicolon || depth == 0)) {
            args << current;
            return args;
        }
        current += c;
    }
    return args;
}

// An expression as the text it makes: its literals joined, every other
// operand and every placeholder (%s, %1, ...) as "…"; "" without a literal.
QString templateOf(QString expression)
{
    expression.remove(QRegularExpression("\\.arg\\((?:[^()]|\\([^()]*\\))*\\)"));
    const QRegularExpression literal("\"((?:[^\"\\\\\\n]|\\\\.)*)\"");
    QString out;
    int pos = 0;
    bool any = false;
    QRegularExpressionMatchIterator it = literal.globalMatch(expression);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (expression.mid(pos, m.capturedStart() - pos).contains(QRegularExpression("[\\w)]")))
            out += "…";
        out += m.captured(1).replace("\\\"", "\"").replace("\\n", " ").replace("\\\\", "\\");
        pos = m.capturedEnd();
        any = true;
    }
    if (!any)
        return QString();
    if (expression.mid(pos).contains(QRegularExpression("\\w")))
        out += "…";
    out.replace(QRegularExpression("%[-0-9.]*(?:l|ll|z)?[sdufgxo]|%\\d"), "…");
    // Line breaks of rich text.
    out.replace(QRegularExpression("</?[A-Za-z]+>"), " ");
    out = out.simplified();
    out.replace(QRegularExpression("…(\\s*…)+"), "…");
    return out == "…" ? QString() : out;
}

// Names that hold a reason: their texts are found where they are set, as
// messages of their own.
const QRegularExpression kReasonName("^(?:error|err|why|reason|failure)$");

// `expression` at `at` of the text with each variable it names (not a
// reason, not a member) replaced by what the function last set it to
// before, where that holds a literal: "text" after
// `const std::string text = "The editor of " + name + " …";`.
QString followVariables(const QString& text, int at, const QString& expression)
{
    // The function around: back to the last closing brace at a line's start.
    const int from = std::max(0, int(text.lastIndexOf(QRegularExpression("\\n\\}"), at)));
    const QString before = text.mid(from, at - from);
    QString out;
    int pos = 0;
    // A name, with the calls that only hand its text on.
    QRegularExpressionMatchIterator it =
        QRegularExpression("(?<![\\w.>:\"])([A-Za-z_]\\w*)"
                           "((?:\\s*\\.\\s*(?:c_str|constData|data|toLocal8Bit|toUtf8|toStdString)\\(\\))*)"
                           "(?![\\w(\"]|\\s*[\\w(\".])")
            .globalMatch(expression);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Inside a literal: no name.
        if (expression.left(m.capturedStart()).count('"') % 2)
            continue;
        const QString name = m.captured(1);
        if (kReasonName.match(name).hasMatch())
            continue;
        const QRegularExpression set("\\b" + name + "\\s*=(?!=)");
        QRegularExpressionMatch last;
        QRegularExpressionMatchIterator s = set.globalMatch(before);
        while (s.hasNext())
            last = s.next();
        if (!last.hasMatch())
            continue;
        const QStringList value = argumentsAt(before, last.capturedEnd(), true);
        // Only a text of words: not a name looked up ("DISPLAY").
        if (value.isEmpty() || !templateOf(value[0]).contains(' '))
            continue;
        out += expression.mid(pos, m.capturedStart() - pos) + "(" + value[0] + ")";
        pos = m.capturedEnd();
    }
    return out + expression.mid(pos);
}

// fprintf's format with each placeholder taken by its argument's text.
QString formatOf(const QStringList& args)
{
    const QString format = templateOf(args.value(0)).isEmpty() ? QString() : args.value(0);
    if (format.isEmpty())
        return QString();
    QString out;
    int pos = 0, next = 1;
    QRegularExpressionMatchIterator it = QRegularExpression("%%|%[-0-9.*]*(?:l|ll|z)?[sdufgxoc]").globalMatch(format);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += format.mid(pos, m.capturedStart() - pos);
        pos = m.capturedEnd();
        if (m.captured() == "%%") {
            out += "%%";
            continue;
        }
        const QString t = templateOf(args.value(next++));
        // The argument's text, in the format's literal.
        out += t.isEmpty() ? QString("%s") : QString(t).replace('"', "\\\"").replace('%', "%%");
    }
    return templateOf(out + format.mid(pos)).replace("%%", "%");
}

// The texts an expression chooses between: the branches of its `c ? a : b`
// (outside brackets and literals), each on its own.
QStringList branchesOf(const QString& expression)
{
    int depth = 0, question = -1, nested = 0;
    for (int i = 0; i < expression.size(); ++i) {
        const QChar c = expression[i];
        if (c == '"' || c == '\'') {
            int k = i + 1;
            while (k < expression.size() && expression[k] != c)
                k += expression[k] == '\\' ? 2 : 1;
            i = k;
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            --depth;
        } else if (depth == 0 && c == '?') {
            if (question < 0)
                question = i;
            else
                ++nested;
        } else if (depth == 0 && c == ':' && question >= 0) {
            if (expression.mid(i, 2) == "::" || (i > 0 && expression[i - 1] == ':')) {
                continue;
            }
            if (nested > 0) {
                --nested;
                continue;
            }
            return QStringList{expression.mid(question + 1, i - question - 1)} + branchesOf(expression.mid(i + 1));
        }
    }
    return QStringList{expression};
}

// The messages of one source file. `refusals`: its reasons (error = ...) too.
std::vector<SourceMessage> messagesOfSource(const QString& file, QString text, bool refusals)
{
    text.remove(QRegularExpression("//[^\\n]*"));
    std::vector<SourceMessage> found;
    const QRegularExpression call(
        "\\b(?:(translate|trDlg|tr|tx)|(report|question|warning|critical|information|alertUser|showAlert|setText)|"
        "(fprintf)\\s*\\(\\s*stderr\\b|(qWarning\\(\\)|qCritical\\(\\)|std::cerr)|"
        "(?:const\\s+)?char8?\\s*(?:\\*\\s*const\\s+(?=k)|\\s(?=\\w+\\s*\\[\\s*\\]\\s*=))(\\w+)(?:\\[\\s*\\])?\\s*=|"
        "(error|err|why|reason|failure)\\s*(\\+)?=(?!=)|(AlertRequest|fail|wrong|refuse|Refuse|notSaved|say)\\b)"
        "\\s*([({])?");
    QRegularExpressionMatchIterator it = call.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const bool open = !m.captured(9).isEmpty();
        const int at = m.capturedStart();
        QStringList args;
        if (!m.captured(1).isEmpty() && open) {
            // A translated text: its last argument (the first names a context).
            args = argumentsAt(text, m.capturedStart(9), false);
            if (!args.isEmpty())
                args = QStringList{args.last()};
        } else if (!m.captured(2).isEmpty() && open) {
            // A report or a question: its longest text, a translated one
            // being found as such.
            for (const QString& a : argumentsAt(text, m.capturedStart(9), false)) {
                const QString followed = followVariables(text, at, a);
                if (!followed.contains(QRegularExpression("\\b(translate|trDlg|tr|tx|AlertRequest)\\s*[({]")))
                    args << followed;
            }
        } else if (!m.captured(3).isEmpty()) {
            // fprintf(stderr, FORMAT, ...): the format, with the texts of
            // the variables it prints filled in.
            QStringList all = argumentsAt(text, text.indexOf('(', m.capturedStart(3)), false).mid(1);
            for (int i = 1; i < all.size(); ++i) {
                const QString followed = followVariables(text, at, all[i]);
                all[i] = followed == all[i] || branchesOf(followed).size() > 1 ? QString() : followed;
            }
            args << QString("\"%1\"").arg(QString(formatOf(all)).replace('"', "\\\""));
        } else if (!m.captured(4).isEmpty()) {
            // qWarning() << ...: from the first <<.
            const int from = text.indexOf("<<", m.capturedEnd(4));
            if (from >= 0 && text.mid(m.capturedEnd(4), from - m.capturedEnd(4)).contains(QRegularExpression("^[\\s\\w.()]*$")))
                for (const QString& a : argumentsAt(text, from + 2, true))
                    args << followVariables(text, at, a);
        } else if (!m.captured(5).isEmpty()) {
            // A notice kept as a constant, or a table of them: sentences.
            args = m.captured(9) == "{" ? argumentsAt(text, m.capturedStart(9), false)
                                        : argumentsAt(text, m.capturedEnd(5), true);
            // A sentence, or a line written out whole (its one line break
            // at its end).
            for (QString& a : args) {
                const QString literal = a.trimmed();
                const bool line = literal.endsWith("\\n\"") && literal.count("\\n") == 1;
                if (!templateOf(a).contains(QRegularExpression(line ? " " : " .*[.?!]$")))
                    a.clear();
            }
        } else if (!m.captured(6).isEmpty() && refusals) {
            // A reason; one added to another is said on its own.
            args = argumentsAt(text, m.capturedEnd() - (open ? 1 : 0), true);
            // A translated text is found as such.
            if (!args.isEmpty() && args[0].contains(QRegularExpression("\\b(translate|trDlg|tr|tx)\\s*\\(")))
                args.clear();
        } else if (!m.captured(8).isEmpty() && open) {
            // A refusal handed to the helper that tells it, an alert's text;
            // a translated one is found as such.
            args = argumentsAt(text, m.capturedStart(9), false).mid(0, 1);
            for (QString& a : args)
                a = followVariables(text, at, a);
            if (!args.isEmpty() && args[0].contains(QRegularExpression("\\b(translate|trDlg|tr|tx)\\s*\\(")))
                args.clear();
        }
        // A notice of a table, a reason or a refusal may be one of several;
        // elsewhere the longest text is the message.
        QStringList texts;
        if (!m.captured(5).isEmpty() || !m.captured(6).isEmpty() || !m.captured(8).isEmpty()) {
            for (const QString& a : args)
                for (const QString& b : branchesOf(a))
                    texts << templateOf(b);
        } else {
            QString best;
            for (const QString& a : args) {
                const QString t = templateOf(a);
                if (t.size() > best.size())
                    best = t;
            }
            texts << best;
        }
        for (QString& t : texts) {
            if (!m.captured(7).isEmpty())
                t.remove(QRegularExpression("^[:;,\\s]+"));
            // A message has words: one word is a button, a title or a name.
            // A label is a message where it says a sentence.
            if (m.captured(2) == "setText" && !t.contains(QRegularExpression(" .*[.?!]$")))
                continue;
            if (t.contains(' '))
                found.push_back({file, t});
        }
    }
    if (!refusals)
        return found;
    // A helper that makes a reason (whyNoEditor = [this]() { ... },
    // std::string reasonFor(...) { ... }): what each of its returns says.
    const QRegularExpression helper(
        "\\b((?:why|reason)\\w*|\\w+(?:Why|Reason)\\w*)\\s*(?:=\\s*\\[[^\\]]*\\]\\s*)?"
        "\\([^;{}()]*(?:\\([^()]*\\)[^;{}()]*)*\\)\\s*(?:const\\s*)?(?:->\\s*[\\w:<>]+\\s*)?\\{");
    QRegularExpressionMatchIterator h = helper.globalMatch(text);
    while (h.hasNext()) {
        const QRegularExpressionMatch m = h.next();
        int depth = 1, end = m.capturedEnd();
        for (; end < text.size() && depth > 0; ++end) {
            const QChar c = text[end];
            if (c == '"' || c == '\'') {
                int k = end + 1;
                while (k < text.size() && text[k] != c && text[k] != '\n')
                    k += text[k] == '\\' ? 2 : 1;
                end = k;
            } else if (c == '{') {
                ++depth;
            } else if (c == '}') {
                --depth;
            }
        }
        const QString body = text.mid(m.capturedEnd(), end - m.capturedEnd());
        QRegularExpressionMatchIterator r = QRegularExpression("\\breturn\\b").globalMatch(body);
        while (r.hasNext()) {
            const QRegularExpressionMatch ret = r.next();
            const QStringList value = argumentsAt(body, ret.capturedEnd(), true);
            if (value.isEmpty() || value[0].contains(QRegularExpression("\\b(translate|trDlg|tr|tx)\\s*\\(")))
                continue;
            for (const QString& b : branchesOf(followVariables(body, ret.capturedStart(), value[0]))) {
                const QString t = templateOf(b);
                if (t.contains(' '))
                    found.push_back({file, t});
            }
        }
    }
    return found;
}

std::vector<SourceMessage> sourceMessages(const QString& root)
{
    std::vector<SourceMessage> all;
    std::vector<QString> folders;
    for (const char* f : kSourceFolders)
        folders.push_back(f);
    for (const char* f : kProductionBelowTests)
        folders.push_back(f);
    const QRegularExpression wanted("\\.(cpp|h)$");
    while (!folders.empty()) {
        const QString dir = folders.back();
        folders.pop_back();
        DIR* d = ::opendir(QFile::encodeName(root + "/" + dir).constData());
        if (!d)
            continue;
        while (dirent* e = ::readdir(d)) {
            const QString name = QFile::decodeName(e->d_name);
            const QString path = dir + "/" + name;
            bool staged = false;
            for (const char* f : kProductionBelowTests)
                staged = staged || path.startsWith(QString(f) + "/");
            if (name == "." || name == ".." || (!staged && kNotProduction.match(path).hasMatch()))
                continue;
            struct stat st;
            if (::lstat(QFile::encodeName(root + "/" + path).constData(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode))
                folders.push_back(path);
            else if (S_ISREG(st.st_mode) && wanted.match(name).hasMatch())
                for (SourceMessage& m : messagesOfSource(path, readText(root + "/" + path), true))
                    all.push_back(m);
        }
        ::closedir(d);
    }
    return all;
}

// A listed message as a pattern over a text taken from the sources, which
// it opens: "…" for anything, blanks optional, a number for itself or for
// "…".
QRegularExpression listedPattern(const QString& listed)
{
    QString pattern;
    const QRegularExpression piece("(…)|(\\d+)|(\\s+)|(.)");
    QRegularExpressionMatchIterator it = piece.globalMatch(listed);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty())
            pattern += ".*?";
        else if (!m.captured(2).isEmpty())
            pattern += "(?:" + m.captured(2) + "|…)";
        else if (!m.captured(3).isEmpty())
            pattern += "\\s*";
        else
            pattern += "\\s*" + QRegularExpression::escape(m.captured(4)) + "\\s*";
    }
    return QRegularExpression("^\\s*" + pattern);
}

struct Unlisted {
    QString text;
    QString reason;
};

// The texts of the sources that are not a person's messages, each with why
// (UnlistedMessages.txt beside this test: "text | reason" a line).
std::vector<Unlisted> unlistedMessages(const QString& root)
{
    std::vector<Unlisted> list;
    for (const QString& line : readText(root + "/Editor/Editor/manual/tests/UnlistedMessages.txt").split('\n')) {
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const int bar = line.lastIndexOf(" | ");
        list.push_back({bar < 0 ? line.trimmed() : line.left(bar).trimmed(), bar < 0 ? QString() : line.mid(bar + 3).trimmed()});
    }
    return list;
}

TEST(ManualSourceMessages, AreTheTextsOfWindowsErrorLinesAndRefusals)
{
    const QString source =
        "void f() {\n"
        "    warn(tr(\"Failed to load preset file.\") + \"\\n\" + reason);  // tr(\"not this\")\n"
        "    tx(\"Launcher\", \"The program %1 could not\"\n       \" be verified.\").arg(p);\n"
        "    report(\"The track \\\"\" + qt(t.name) + \"\\\" could not be moved.\");\n"
        "    QMessageBox::question(this, \"Stavio\", \"Save the changes to \\\"\" + title + \"\\\"?\", QMessageBox::Save);\n"
        "    std::fprintf(stderr, \"stavio-host: default pool: %s; kept\\n\", error.c_str());\n"
        "    std::fprintf(stdout, \"not a message %s\\n\", x);\n"
        "    qWarning().noquote() << \"mixDeck ZQ640: not saved to\" << path << \":\" << error;\n"
        "    error = \"cannot load \" + executable + \": \" + (reason ? reason : \"unknown reason\");\n"
        "    if (error == \"x y.\") {}\n"
        "}\n"
        "const char* const kNoFreeInput = \"No input is free: every input is used.\";\n"
        "const char* const kName = \"Stavio\";\n"
        "static const char* const kCodes[] = {\"No Error.\\n\", \"It is not a file.\\n\", \"Unknown\"};\n"
        "static const char kSaid[] = \"stavio-host: quitting at once; the changes are lost\\n\";\n"
        "inline constexpr char str_no_version[] = \"cannot get version.\";\n"
        "static const char kUsage[] = \"usage: x\\n\" \"  -h  help\\n\";\n"
        "const char kTitle[] = \"About the Mixer\";\n"
        "void g() {\n"
        "    status->setText(\"No device is connected.\");\n"
        "    button->setText(\"CHECK FOR UPDATES\");\n"
        "}\n";
    std::vector<std::string> got;
    for (const SourceMessage& m : messagesOfSource("x.cpp", source, true))
        got.push_back(m.text.toStdString());
    const std::vector<std::string> want = {"Failed to load preset file.",
                              "The program … could not be verified.",
                              "The track \"…\" could not be moved.",
                              "Save the changes to \"…\"?",
                              "stavio-host: default pool: …; kept",
                              "mixDeck ZQ640: not saved to…:…",
                              "cannot load …: …unknown reason",
                              "No input is free: every input is used.",
                              "No Error.",
                              "It is not a file.",
                              "stavio-host: quitting at once; the changes are lost",
                              "cannot get version.",
                              "No device is connected."};
    EXPECT_EQ(got, want);
    // Without refusals, an error = ... is no message.
    EXPECT_EQ(messagesOfSource("x.cpp", source, false).size(), size_t(want.size() - 1));

    EXPECT_TRUE(listedPattern("mixDeck ZQ640: not saved to … : …").match("mixDeck ZQ640: not saved to…:…").hasMatch());
    EXPECT_TRUE(listedPattern("The file … is larger than 4096 MB.").match("The file … is larger than … MB.").hasMatch());
    EXPECT_FALSE(listedPattern("Failed to load preset file.").match("Failed to save preset file.").hasMatch());
    EXPECT_FALSE(listedPattern("file.").match("Invalid file.").hasMatch());
}

// A text built in a variable is followed to where the function set it; a
// reason is found where it is set, also through a pointer or added to
// another, and in each return of a helper that makes one; a refusal handed
// to its helper is one.
TEST(ManualSourceMessages, FollowTextsBuiltInVariablesReasonsAndRefusals)
{
    const QString source =
        "}\n"
        "void other() {\n    std::string line = \"not this one\";\n}\n"
        "void f(Pane& pane) {\n"
        "    const std::string why = whyNot();\n"
        "    const std::string text = \"The editor of \\\"\" + pane.track + \"\\\" cannot be opened: \" +\n"
        "                             (why.empty() ? \"no window.\" : why);\n"
        "    presenter->showAlert(AlertRequest{text, {\"OK\"}, std::string()});\n"
        "    std::string line = \"the device \" + name + \" is gone\";\n"
        "    std::fprintf(stderr, \"zq640-devsim: %s (%d)\\n\", line.c_str(), n);\n"
        "    qWarning() << \"a \" << line;\n"
        "}\n"
        "bool g(std::string* why) {\n"
        "    *why = \"a simulator is already running on \" + path;\n"
        "    k.error = \"no free name for a copy\";\n"
        "    error += \": it holds the settings of another effect\";\n"
        "    return wrong(\"parameter \" + w[1] + \" takes \" + range, kUsage);\n"
        "    why = linked ? \"cannot write \" + p + \": its link leads to \" + t : \"cannot write \" + p + \": not a file\";\n"
        "    err = \"cannot write \" + p + \": larger than a project may be\";\n"
        "}\n"
        "void h() {\n"
        "    pane->whyNoEditor = [this]() {\n"
        "        if (missing.empty())\n"
        "            return std::string();\n"
        "        return \"no module offers the effect (class \" + missing.back() + \")\";\n"
        "    };\n"
        "    if (whyNot()) {\n        return \"not a reason\";\n    }\n"
        "}\n"
        "std::string Projects::reasonFor(const std::string& p) const {\n"
        "    return p.empty() ? \"no name was given\" : p + \": more than a project holds\";\n"
        "}\n";
    std::vector<std::string> got;
    for (const SourceMessage& m : messagesOfSource("x.cpp", source, true))
        got.push_back(m.text.toStdString());
    const std::vector<std::string> want = {"The editor of \"…\" cannot be opened: …no window.…",
                                           "zq640-devsim: the device … is gone (…)",
                                           "a the device … is gone",
                                           "a simulator is already running on …",
                                           "no free name for a copy",
                                           "it holds the settings of another effect",
                                           "parameter … takes …",
                                           "cannot write …: its link leads to …",
                                           "cannot write …: not a file",
                                           "cannot write …: larger than a project may be",
                                           "no module offers the effect (class …)",
                                           "no name was given",
                                           "…: more than a project holds"};
    EXPECT_EQ(got, want);
}

// Every text the sources give a person is in the Messages tables or in the
// list of texts that are not a person's (as the sources give them), with a
// reason; no entry of that list is stale or listed as well.
TEST_F(ManualTextTest, EveryMessageOfTheSourcesIsListedOrMarkedAsNotAPersons)
{
    const std::vector<SourceMessage> found = sourceMessages(source);
    ASSERT_GE(found.size(), 120u) << "the sources' messages were not found below " << source.toStdString();
    // Every production folder is read, the tools' and the stand-ins' too.
    for (const char* place : {"Editor/", "host/", "hosts/", "sim/", "QPX3/", "Common/", "platform/",
                              "QPX3/ZQ_DoDevaz/tools/", "QPX3/ZQ_Aurel/tools/", "QPX3/module/tests/servicemodule/"}) {
        bool any = false;
        for (const SourceMessage& m : found)
            any = any || m.file.startsWith(place);
        EXPECT_TRUE(any) << "no message found below " << place;
    }
    // A row that begins with "…" lists a message only if the message has at
    // most two fixed words more (a program's name before it): its "…" does
    // not stand for the words of a more specific message, which needs a row
    // of its own.
    const auto fixedWords = [](QString text) {
        return text.replace("…", " ").replace("...", " ").split(QRegularExpression("\\W+"), Qt::SkipEmptyParts).size();
    };
    std::vector<std::pair<QRegularExpression, int>> listed;
    for (const QStringList& row : tableRows(units, {"message", "meaning and what to do"}))
        listed.push_back({listedPattern(row.value(0)), row.value(0).startsWith("…") ? fixedWords(row.value(0)) + 2 : 1 << 20});
    const std::vector<Unlisted> unlisted = unlistedMessages(source);
    ASSERT_GE(unlisted.size(), 10u);
    std::vector<int> used(unlisted.size(), 0);
    for (const SourceMessage& m : found) {
        bool isListed = false;
        for (const auto& [p, words] : listed)
            isListed = isListed || (p.match(m.text).hasMatch() && words >= fixedWords(m.text));
        bool excepted = false;
        for (size_t i = 0; i < unlisted.size(); ++i)
            if (unlisted[i].text == m.text) {
                excepted = true;
                ++used[i];
                EXPECT_FALSE(isListed) << "\"" << m.text.toStdString() << "\" (" << m.file.toStdString()
                                       << ") is listed in the manual and marked as not a person's";
            }
        EXPECT_TRUE(isListed || excepted) << "\"" << m.text.toStdString() << "\" (" << m.file.toStdString()
                                          << ") is neither in the manual's Messages nor in UnlistedMessages.txt";
    }
    for (size_t i = 0; i < unlisted.size(); ++i) {
        EXPECT_GT(used[i], 0) << "UnlistedMessages.txt: \"" << unlisted[i].text.toStdString() << "\" is in no source";
        EXPECT_GE(unlisted[i].reason.size(), 10) << "UnlistedMessages.txt: \"" << unlisted[i].text.toStdString()
                                                 << "\" gives no reason";
    }
}

// --- menus -------------------------------------------------------------------------

// The menus the manual names, and the sources that make their entries.
struct Menu {
    const char* name;
    std::vector<const char*> files;
    bool titled;  // the menu's own name is an entry of the menu bar
};
const Menu kMenus[] = {
    // The mixer's file menu (the tool bar's three lines) and the effect
    // editors' file menu have no title.
    {"File menu", {"Editor/Editor/shell/ToolArea.cpp", "Editor/Editor/effects/EffectWindow.cpp"}, false},
    {"File", {"hosts/stavio/app/MainWindow.cpp"}, true},
    // The DAW host's own entries, the extension's device entry and the
    // drivers' names.
    {"Devices",
     {"hosts/stavio/app/MainWindow.cpp", "host/extension/module/ExtensionModule.cpp", "hosts/stavio/core/Mixer.h"},
     true},
    {"Tracks", {"hosts/stavio/app/MainWindow.cpp"}, true},
};

// The string literals of a source, mnemonic marks and outer blanks removed.
QSet<QString> literalsOf(const QString& text)
{
    QSet<QString> literals;
    QRegularExpressionMatchIterator it = QRegularExpression("\"((?:[^\"\\\\\\n]|\\\\.)*)\"").globalMatch(text);
    while (it.hasNext())
        literals << it.next().captured(1).remove('&').trimmed();
    return literals;
}

// An entry as the manual names it: as the menu has it, or without its
// closing "..." (a person says File > Open).
bool hasEntry(const QSet<QString>& literals, const QString& entry)
{
    return literals.contains(entry) || (!entry.endsWith("...") && literals.contains(entry + "..."));
}

struct MenuPath {
    const Menu* menu;
    QStringList entries;
    QString where;
};

std::vector<MenuPath> menuPathsOf(const std::vector<Unit>& units)
{
    // An entry: capitalised words, "to" or "of" between them, a closing "...".
    const QString word = "[A-Z][A-Za-z0-9/+]*(?:\\.\\.\\.)?";
    const QString entry = word + "(?: (?:(?:to|of) )?" + word + ")*";
    QStringList names;
    for (const Menu& m : kMenus)
        names << QRegularExpression::escape(m.name);
    const QRegularExpression path("(?<![\\w])(" + names.join('|') + ")((?: > " + entry + ")+)");
    std::vector<MenuPath> found;
    for (const Unit& u : units) {
        if (u.code)
            continue;
        QRegularExpressionMatchIterator it = path.globalMatch(u.text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            MenuPath p;
            for (const Menu& menu : kMenus)
                if (m.captured(1) == menu.name)
                    p.menu = &menu;
            p.entries = m.captured(2).split(" > ", Qt::SkipEmptyParts);
            for (QString& e : p.entries)
                e = e.trimmed();
            p.where = m.captured();
            found.push_back(p);
        }
    }
    return found;
}

TEST_F(ManualTextTest, EveryMenuPathItNamesIsMadeOfTheProgramsMenuEntries)
{
    std::map<const Menu*, QSet<QString>> literals;
    for (const Menu& m : kMenus) {
        for (const char* file : m.files) {
            const QString text = readText(source + "/" + file);
            EXPECT_FALSE(text.isEmpty()) << file;
            literals[&m] += literalsOf(text);
        }
        if (m.titled) {
            EXPECT_TRUE(literals[&m].contains(m.name)) << "no menu \"" << m.name << "\"";
        }
    }
    const std::vector<MenuPath> paths = menuPathsOf(units);
    ASSERT_GE(paths.size(), 15u) << "the manual's menu paths were not found";
    for (const MenuPath& p : paths)
        for (const QString& e : p.entries)
            EXPECT_TRUE(hasEntry(literals[p.menu], e))
                << "\"" << e.toStdString() << "\" is not an entry of the " << p.menu->name << " menu, in \""
                << p.where.toStdString() << "\"";

    // The menus' table: every entry it names by its name (capitalised).
    const std::vector<QStringList> rows = tableRows(units, {"menu", "entries"});
    ASSERT_GE(rows.size(), 3u);
    for (const QStringList& row : rows) {
        const Menu* menu = nullptr;
        for (const Menu& m : kMenus)
            if (row.value(0) == m.name)
                menu = &m;
        ASSERT_TRUE(menu) << "no such menu: " << row.value(0).toStdString();
        QString entries = row.value(1);
        entries.remove(QRegularExpression("\\s*\\([^)]*\\)"));
        for (const QString& e : entries.split(QRegularExpression(",\\s*"))) {
            if (!e.isEmpty() && e.at(0).isUpper()) {
                EXPECT_TRUE(hasEntry(literals[menu], e.trimmed()))
                    << "\"" << e.toStdString() << "\" is not an entry of the " << menu->name << " menu";
            }
        }
    }
}

TEST(ManualMenuPaths, AreReadUpToTheFirstWordThatIsNoEntry)
{
    const std::vector<MenuPath> paths =
        menuPathsOf(unitsOf("Choose Tracks > Move Track to Other Ports... to move it; File > New and File > Open ask;\n"
                            "then Devices > Audio Device > Ostrel ZQ640. The File menu > Initialize All Scenes asks.\n"));
    std::vector<std::pair<std::string, QStringList>> got;
    for (const MenuPath& p : paths)
        got.emplace_back(p.menu->name, p.entries);
    const std::vector<std::pair<std::string, QStringList>> want = {
        {"Tracks", {"Move Track to Other Ports..."}},
        {"File", {"New"}},
        {"File", {"Open"}},
        {"Devices", {"Audio Device", "Ostrel ZQ640"}},
        {"File menu", {"Initialize All Scenes"}}};
    EXPECT_EQ(got, want);
}

}  // namespace
