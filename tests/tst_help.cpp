// The help: the file the program asks for, and the viewer that shows it.
#include "platform/HelpViewer.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

using namespace qz;
using qz::test::TestProgram;

namespace {

// Qt Test cases that exercise the help from two sides: through a whole TestProgram, where ShowHelp
// opens the file in the program's folder, and through a TextHelpViewer on its own, given a path by
// showContents. The helpers below find the viewer, a link or a heading, and click as a user would;
// the tests then judge the outcome by scroll position, source URL, window title and document text.
// Where the program is to show the shipped file, it must first be copied into that folder. Pending
// events are processed after opening or clicking, so that layout and scrolling have settled before
// positions are read.
const QString kHelpName = QStringLiteral("QuorrinZibbo.HLP");
const QString kHelpTitle = QStringLiteral("Quorrin' Zibbo Help");

// The help file as it is shipped.
QString shippedHelpFile()
{
    // The environment variable wins; without it the assets folder is found from the path of this
    // source file. For example, /src/tests/tst_help.cpp gives /src/tests/../assets, which
    // cleanPath reduces to /src/assets before help/ and the file name.
    QString assets = qEnvironmentVariable("QZ_ASSETS");
    if (assets.isEmpty())
        assets = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../assets"));
    return QDir::cleanPath(QDir(assets).absoluteFilePath(QStringLiteral("help/") + kHelpName));
}

// Gives null for no viewer and also for more than one, so a non-null result proves there is
// exactly one. Comparing a later result with an earlier pointer therefore shows that the window
// was reused.
platform::TextHelpViewer* viewerOf(TestProgram& p)
{
    const auto viewers = p.board().findChildren<platform::TextHelpViewer*>();
    return viewers.size() == 1 ? viewers.front() : nullptr;
}

// The first place where `text` stands as a link.
QTextCursor linkNamed(const QTextDocument& document, const QString& text)
{
    // Each search resumes behind the previous match, and a null cursor ends the loop. The search
    // ignores case.
    for (QTextCursor found = document.find(text); !found.isNull(); found = document.find(text, found)) {
        QTextCursor inside(found);
        // A cursor reports the format of the character before it, so it must stand one place into
        // the match to read the match's first character. At the start itself it would report
        // whatever precedes the link.
        inside.setPosition(found.selectionStart() + 1);
        // A place that is only a link target is an anchor too, but has no href, so it is passed
        // over.
        if (inside.charFormat().isAnchor() && !inside.charFormat().anchorHref().isEmpty())
            return inside;
    }
    return {};
}

// Brings the link into view and clicks it as the user would.
bool clickLink(QTextBrowser& browser, const QString& text)
{
    // The result says only that the link was found and clicked, not that it led anywhere. The
    // tests for refused links depend on that difference.
    QTextCursor link = linkNamed(*browser.document(), text);
    if (link.isNull())
        return false;
    browser.setTextCursor(link);
    browser.ensureCursorVisible();
    // Scrolling has to be finished before cursorRect is asked, because the rectangle is in
    // viewport coordinates and moves with the scroll position.
    QCoreApplication::processEvents();
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, browser.cursorRect(link).center());
    QCoreApplication::processEvents();
    return true;
}

// The heading block whose text is `title`.
QTextBlock headingNamed(const QTextDocument& document, const QString& title)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The heading level keeps out an entry in the contents list that has the same text as the
        // heading. With no match the caller gets an invalid block.
        if (block.blockFormat().headingLevel() > 0 && block.text().trimmed() == title)
            return block;
    }
    return {};
}

// Tests the middle of the caret at the start of the block, so a long block counts as in view even
// when its end is cut off.
bool isInView(QTextBrowser& browser, const QTextBlock& block)
{
    QTextCursor at(block);
    return browser.viewport()->rect().contains(browser.cursorRect(at).center());
}

} // namespace

// Qt Test runs the private slots as test cases, and a slot ending in _data supplies the rows for
// the one it is named after. Each case builds its own program or viewer, so none depends on what
// another left behind.
class Help : public QObject {
    Q_OBJECT
private slots:
    void helpOpensProgramFolderFileAtContents();
    void realViewerShowsShippedFileFromTheTop();
    void secondShowWhileOpenOnlyRaises();
    void reopeningAfterCloseStartsAtTheTopAgain();
    void contentsLeadsToEverySection_data();
    void contentsLeadsToEverySection();
    void everyLinkOfTheFileHasItsPlace();
    void backAndContentsButtonsReturn();
    void linksLeavingTheFileAreNotFollowed();
    void unreadableHelpShowsMessage_data();
    void unreadableHelpShowsMessage();
    void missingFileGetsAnotherTry();
    void endOfProgramClosesHelp();
    void findLeadsToTheTopicTheErrorBoxNames();
    void findWithoutMatchKeepsThePlaceAndSaysSo();
};

void Help::helpOpensProgramFolderFileAtContents()
{
    // The pump and the recorder are declared before the program that uses them, so they are
    // destroyed after it.
    platform::VirtualEventPump pump;
    platform::RecordingHelpViewer help;
    TestProgram p(pump, {}, [&](Services& s) { s.help = &help; });
    p->start();
    // Sound and status text are copied before the first call, to be compared with their state
    // after two calls.
    const auto played = p.sound.played;
    const QString status = p.board().lblButtonBar->text();

    // No help file is put into the folder here: the path must reach the viewer service whether or
    // not the file exists.
    p->ShowHelp();
    QCOMPARE(help.shown, QStringList{QDir(p.folder()).filePath(kHelpName)});
    p->ShowHelp();
    QCOMPARE(help.shown.size(), 2);
    QCOMPARE(help.shown.back(), help.shown.front());

    // Nothing else changes: no sound of its own, no text, no window of ours.
    QCOMPARE(p.sound.played, played);
    QCOMPARE(p.board().lblButtonBar->text(), status);
    QVERIFY(p.board().findChildren<platform::TextHelpViewer*>().isEmpty());
    QVERIFY(pump.modalsShown().isEmpty());
    QVERIFY(pump.messageBoxes().empty());
}

void Help::realViewerShowsShippedFileFromTheTop()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    // QFile::copy refuses to overwrite, so this also fails if the program folder already holds a
    // help file.
    QVERIFY2(QFile::copy(shippedHelpFile(), QDir(p.folder()).filePath(kHelpName)), qPrintable(shippedHelpFile()));
    p->start();

    p->ShowHelp();
    QCoreApplication::processEvents();
    platform::TextHelpViewer* viewer = viewerOf(p);
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    // The viewer is a child of the board, which is how viewerOf finds it, and yet must be a window
    // of its own rather than be drawn inside the board.
    QVERIFY(viewer->isWindow());
    QCOMPARE(viewer->parentWidget(), &p.board());
    QVERIFY(viewer->hasDocument());
    QCOMPARE(viewer->windowTitle(), kHelpTitle);
    QCOMPARE(viewer->browser()->source(), QUrl::fromLocalFile(QDir(p.folder()).filePath(kHelpName)));
    QCOMPARE(viewer->browser()->verticalScrollBar()->value(), 0);
    // A range above zero shows that the text is longer than the view; otherwise a scroll value of
    // 0 would say nothing about starting at the top.
    QVERIFY(viewer->browser()->verticalScrollBar()->maximum() > 0);
    QVERIFY(headingNamed(*viewer->browser()->document(), QStringLiteral("Connection Procedure")).isValid());
    QVERIFY(headingNamed(*viewer->browser()->document(), QStringLiteral("Contents")).isValid());
    // The main window is not held up by the help window.
    QVERIFY(!viewer->isModal());
    QVERIFY(pump.modalsShown().isEmpty());
}

void Help::secondShowWhileOpenOnlyRaises()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    QVERIFY(QFile::copy(shippedHelpFile(), QDir(p.folder()).filePath(kHelpName)));
    p->start();
    p->ShowHelp();
    QCoreApplication::processEvents();
    platform::TextHelpViewer* viewer = viewerOf(p);
    QVERIFY(viewer);
    QVERIFY(clickLink(*viewer->browser(), QStringLiteral("Connection Procedure")));
    const int place = viewer->browser()->verticalScrollBar()->value();
    // The place must differ from the top, or a second ShowHelp that jumped back to the start would
    // go unnoticed.
    QVERIFY(place > 0);

    p->ShowHelp();
    QCoreApplication::processEvents();
    QCOMPARE(viewerOf(p), viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->browser()->verticalScrollBar()->value(), place);
}

void Help::reopeningAfterCloseStartsAtTheTopAgain()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    const QString file = QDir(p.folder()).filePath(kHelpName);
    QVERIFY(QFile::copy(shippedHelpFile(), file));
    p->start();
    p->ShowHelp();
    QCoreApplication::processEvents();
    platform::TextHelpViewer* viewer = viewerOf(p);
    QVERIFY(viewer);
    QVERIFY(clickLink(*viewer->browser(), QStringLiteral("High Scores")));
    QVERIFY(viewer->browser()->verticalScrollBar()->value() > 0);
    // Closing must only hide the viewer: the same pointer is used on the next line and expected
    // again after reopening.
    viewer->close();
    QVERIFY(!viewer->isVisible());

    // The file is read afresh at every opening.
    QFile::remove(file);
    // Title and text both differ from the shipped file, so content kept from the first opening
    // would fail the comparisons below.
    test::writeFile(file, "<html><head><title>Changed</title></head><body><p>New text</p></body></html>");
    p->ShowHelp();
    QCoreApplication::processEvents();
    QCOMPARE(viewerOf(p), viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Changed"));
    QCOMPARE(viewer->browser()->toPlainText(), QStringLiteral("New text"));
    QCOMPARE(viewer->browser()->verticalScrollBar()->value(), 0);
}

void Help::contentsLeadsToEverySection_data()
{
    QTest::addColumn<QString>("section");
    // Each string is the row's name, the link text to click and the heading text to arrive at, so
    // the help file must spell all of them alike.
    for (const char* section : {"How to Play", "The Buttons", "Rounds and Round Modes", "Two Players", "High Scores",
                                "Preferences", "Connection Procedure"})
        QTest::newRow(section) << QString::fromLatin1(section);
}

void Help::contentsLeadsToEverySection()
{
    QFETCH(QString, section);
    platform::TextHelpViewer viewer;
    viewer.showContents(shippedHelpFile());
    QCoreApplication::processEvents();
    QTextBrowser& browser = *viewer.browser();
    // The heading is looked up before the click and used after it, which works because a jump
    // inside the file leaves the document loaded.
    const QTextBlock heading = headingNamed(*browser.document(), section);
    QVERIFY(heading.isValid());
    QCOMPARE(browser.verticalScrollBar()->value(), 0);

    // The contents list comes first, so the first link of that name is in it.
    QVERIFY(clickLink(browser, section));
    QVERIFY(browser.verticalScrollBar()->value() > 0);
    QVERIFY(isInView(browser, heading));
    // Following a link to a place adds its fragment to the source, so the fragment is removed
    // before comparing with the plain file URL.
    QCOMPARE(browser.source().adjusted(QUrl::RemoveFragment), QUrl::fromLocalFile(shippedHelpFile()));
}

void Help::everyLinkOfTheFileHasItsPlace()
{
    platform::TextHelpViewer viewer;
    viewer.showContents(shippedHelpFile());
    QVERIFY(viewer.hasDocument());
    QSet<QString> places;
    QStringList links;
    // A fragment is a run of text in one format. Names and links are gathered over the whole
    // document first, because a link in the contents points to a place further down.
    for (QTextBlock block = viewer.browser()->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            for (const QString& name : format.anchorNames())
                places.insert(name);
            if (!format.anchorHref().isEmpty())
                links.append(format.anchorHref());
        }
    }
    // Seven is the number of sections the contents test visits. The bound also keeps the loop
    // below from passing on an empty list.
    QVERIFY(links.size() >= 7);
    for (const QString& link : links) {
        QVERIFY2(link.startsWith(QLatin1Char('#')), qPrintable(link));
        // The leading # is cut off before the lookup, so "#end" is looked up as "end".
        QVERIFY2(places.contains(link.mid(1)), qPrintable(link));
    }
}

void Help::backAndContentsButtonsReturn()
{
    platform::TextHelpViewer viewer;
    viewer.showContents(shippedHelpFile());
    QCoreApplication::processEvents();
    QTextBrowser& browser = *viewer.browser();
    QPushButton* back = nullptr;
    QPushButton* contents = nullptr;
    for (auto* button : viewer.findChildren<QPushButton*>()) {
        // The buttons are found by their full text, including the & that marks the shortcut key. A
        // changed label leaves the pointer null and stops the test at the check below.
        if (button->text() == QStringLiteral("&Back"))
            back = button;
        if (button->text() == QStringLiteral("&Contents"))
            contents = button;
    }
    QVERIFY(back && contents);
    // Nothing has been followed yet, so there is no earlier place to return to.
    QVERIFY(!back->isEnabled());

    QVERIFY(clickLink(browser, QStringLiteral("Two Players")));
    const int twoPlayers = browser.verticalScrollBar()->value();
    QVERIFY(twoPlayers > 0);
    QVERIFY(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(browser.verticalScrollBar()->value(), 0);

    QVERIFY(clickLink(browser, QStringLiteral("Preferences")));
    // Scrolled away once more, so that the 0 after the next click is the work of the Contents
    // button.
    QVERIFY(browser.verticalScrollBar()->value() > 0);
    QTest::mouseClick(contents, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(browser.verticalScrollBar()->value(), 0);
}

void Help::linksLeavingTheFileAreNotFollowed()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("links.hlp"));
    QByteArray html = "<html><head><title>Links</title></head><body>"
                      "<p><a href=\"http://example.invalid/\">Far away</a></p>"
                      "<p><a href=\"other.hlp\">Another file</a></p>"
                      "<p><a href=\"#end\">To the end</a></p>";
    // The filler makes the page taller than the view, so that reaching the last paragraph has to
    // move the scroll bar.
    for (int i = 0; i < 200; ++i)
        html += "<p>filler</p>";
    html += "<p><a name=\"end\"></a>The end</p></body></html>";
    test::writeFile(file, html);
    // The second file really exists beside the first, so staying on the page cannot be put down to
    // a missing target.
    test::writeFile(dir.filePath(QStringLiteral("other.hlp")), "<html><body>Other</body></html>");

    platform::TextHelpViewer viewer;
    viewer.showContents(file);
    QCoreApplication::processEvents();
    QTextBrowser& browser = *viewer.browser();
    const QString text = browser.toPlainText();
    const QUrl source = browser.source();

    QVERIFY(clickLink(browser, QStringLiteral("Far away")));
    QCOMPARE(browser.source(), source);
    QCOMPARE(browser.toPlainText(), text);
    QVERIFY(clickLink(browser, QStringLiteral("Another file")));
    QCOMPARE(browser.source(), source);
    QCOMPARE(browser.toPlainText(), text);

    QVERIFY(clickLink(browser, QStringLiteral("To the end")));
    // The link within the file is the counterpart: the fragment changes and the view scrolls,
    // while the text stays that of the same file.
    QCOMPARE(browser.source().fragment(), QStringLiteral("end"));
    QCOMPARE(browser.toPlainText(), text);
    QVERIFY(browser.verticalScrollBar()->value() > 0);
}

void Help::unreadableHelpShowsMessage_data()
{
    QTest::addColumn<QString>("name");
    // The folder "gone" is never created, whereas "folder" is, so the rows cover a path with
    // nothing there, a path that is no file, and no path.
    QTest::newRow("missing file") << QStringLiteral("gone/QuorrinZibbo.HLP");
    QTest::newRow("folder in its place") << QStringLiteral("folder");
    QTest::newRow("no name") << QString();
}

void Help::unreadableHelpShowsMessage()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Joining an empty name to the temporary folder would yield the folder's own path, so the
    // empty case is passed on separately.
    const QString path = name.isEmpty() ? QString() : dir.filePath(name);

    platform::TextHelpViewer viewer;
    viewer.showContents(path);
    QCoreApplication::processEvents();
    QVERIFY(viewer.isVisible());
    QVERIFY(!viewer.hasDocument());
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Help"));
    const QString shown = viewer.browser()->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("could not be opened")), qPrintable(shown));
    // The message must name the file it tried, which can only be asked where a path was given.
    if (!path.isEmpty())
        QVERIFY2(shown.contains(path), qPrintable(shown));
}

void Help::missingFileGetsAnotherTry()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->start();
    p->ShowHelp();
    QCoreApplication::processEvents();
    platform::TextHelpViewer* viewer = viewerOf(p);
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QVERIFY(!viewer->hasDocument());
    // The failure is told inside the help window, not in a message box.
    QVERIFY(pump.messageBoxes().empty());

    // Put back while the window is still open: the next click finds it.
    QVERIFY(QFile::copy(shippedHelpFile(), QDir(p.folder()).filePath(kHelpName)));
    // An open viewer without a document loads again on ShowHelp, unlike one that has its document,
    // which keeps its place.
    p->ShowHelp();
    QCOMPARE(viewerOf(p), viewer);
    QVERIFY(viewer->hasDocument());
    QCOMPARE(viewer->windowTitle(), kHelpTitle);
}

void Help::endOfProgramClosesHelp()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    QVERIFY(QFile::copy(shippedHelpFile(), QDir(p.folder()).filePath(kHelpName)));
    p->start();
    p->ShowHelp();
    platform::TextHelpViewer* viewer = viewerOf(p);
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    // The viewer is asked for its visibility afterwards, so ending the program must hide it
    // without deleting it at once.
    p->EndProgram();
    QVERIFY(!viewer->isVisible());
}

void Help::findLeadsToTheTopicTheErrorBoxNames()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    QVERIFY(QFile::copy(shippedHelpFile(), QDir(p.folder()).filePath(kHelpName)));
    p->start();
    p->ShowHelp();
    QCoreApplication::processEvents();
    platform::TextHelpViewer* viewer = viewerOf(p);
    QVERIFY(viewer);
    QTextBrowser& browser = *viewer->browser();
    const QTextBlock heading = headingNamed(*browser.document(), QStringLiteral("Connection Procedure"));
    QVERIFY(heading.isValid());

    // Typed into the find box as the player would, Enter goes from match to
    // match, down to the heading and then round from the top again.
    QTest::keyClicks(viewer->findBox(), QStringLiteral("connection procedure"));
    QList<int> blocks;
    // Six presses are enough to come round again if the file holds at most five matches. With
    // three matches in blocks 3, 20 and 41, the list would be 3, 20, 41, 3, 20, 41.
    for (int match = 0; match < 6; ++match) {
        QTest::keyClick(viewer->findBox(), Qt::Key_Return);
        QVERIFY(browser.textCursor().hasSelection());
        QCOMPARE(browser.textCursor().selectedText().toLower(), QStringLiteral("connection procedure"));
        blocks << browser.textCursor().block().blockNumber();
    }
    QVERIFY(blocks.contains(heading.blockNumber()));
    // The first block turning up again is the sign that the search went on from the top after the
    // last match.
    QVERIFY(blocks.count(blocks.front()) > 1);
    QCoreApplication::processEvents();
    QVERIFY(isInView(browser, browser.textCursor().block()));

    QVERIFY(!viewer->findNext(QStringLiteral("no such words in the help")));
    // An empty text counts as not found, instead of matching everywhere.
    QVERIFY(!viewer->findNext(QString()));
}

void Help::findWithoutMatchKeepsThePlaceAndSaysSo()
{
    platform::TextHelpViewer viewer;
    viewer.showContents(shippedHelpFile());
    QCoreApplication::processEvents();
    QTextBrowser& browser = *viewer.browser();
    QLabel& note = *viewer.findNote();
    QVERIFY(note.text().isEmpty());

    // The reader is well down the file, on a match of an earlier find.
    QVERIFY(clickLink(browser, QStringLiteral("High Scores")));
    QVERIFY(viewer.findNext(QStringLiteral("score")));
    QCoreApplication::processEvents();
    // Position and anchor are both kept, since together they describe the selection; comparing the
    // position alone would miss a selection that was dropped.
    const int position = browser.textCursor().position();
    const int anchor = browser.textCursor().anchor();
    const int scrolled = browser.verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    QVERIFY(position != anchor);

    QTest::keyClicks(viewer.findBox(), QStringLiteral("no such words in the help"));
    QTest::keyClick(viewer.findBox(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(browser.textCursor().position(), position);
    QCOMPARE(browser.textCursor().anchor(), anchor);
    QCOMPARE(browser.verticalScrollBar()->value(), scrolled);
    QCOMPARE(note.text(), QStringLiteral("Not found"));
    QVERIFY(note.isVisible());
    // Next to the find box, where the reader looks.
    QCOMPARE(note.parentWidget(), viewer.findBox()->parentWidget());
    QVERIFY(note.geometry().left() >= viewer.findBox()->geometry().right());

    // Pressed again, it still stands nowhere: nothing moves.
    QTest::keyClick(viewer.findBox(), Qt::Key_Return);
    QCOMPARE(browser.textCursor().position(), position);
    QCOMPARE(browser.verticalScrollBar()->value(), scrolled);
    QCOMPARE(note.text(), QStringLiteral("Not found"));

    // Changing the text takes the note away.
    QTest::keyClick(viewer.findBox(), Qt::Key_Backspace);
    QVERIFY(note.text().isEmpty());

    // So does a later find that succeeds, here only from the top again.
    QVERIFY(!viewer.findNext(QStringLiteral("no such words either")));
    QCOMPARE(note.text(), QStringLiteral("Not found"));
    QVERIFY(viewer.findNext(QStringLiteral("Twenty-five pieces")));
    QVERIFY(note.text().isEmpty());
    // The new match lies before the earlier selection, so the search must have run past the end
    // and begun again at the top.
    QVERIFY(browser.textCursor().position() < anchor);
}

// Supplies the main function that runs the class. The moc file is included below because a
// Q_OBJECT class declared in a source file needs its generated code there.
QTEST_MAIN(Help)
#include "tst_help.moc"
