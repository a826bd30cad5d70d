#include "platform/HelpViewer.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace platform {

namespace {
const QString kFallbackTitle = QStringLiteral("Help");
}

TextHelpViewer::TextHelpViewer(QWidget* parent) : Form(parent)
{
    // Unlike the game's windows, a help window may be resized and maximised.
    setWindowFlags(Qt::Window);
    setWindowTitle(kFallbackTitle);
    resize(600, 520);

    browser_ = new QTextBrowser(this);
    // Links are checked here first: only places inside the help file are followed.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, &TextHelpViewer::followLink);

    contents_ = new QPushButton(QStringLiteral("&Contents"), this);
    back_ = new QPushButton(QStringLiteral("&Back"), this);
    back_->setEnabled(false);
    connect(contents_, &QPushButton::clicked, this, [this] {
        if (hasDocument_)
            browser_->setSource(browser_->source().adjusted(QUrl::RemoveFragment), QTextDocument::HtmlResource);
    });
    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);

    // The game's messages send the player to a topic by name.
    findBox_ = new QLineEdit(this);
    findBox_->setPlaceholderText(QStringLiteral("Text to find"));
    findBox_->setClearButtonEnabled(true);
    auto* findLabel = new QLabel(QStringLiteral("&Find:"), this);
    findLabel->setBuddy(findBox_);
    findButton_ = new QPushButton(QStringLiteral("Find &Next"), this);
    // A failed find says so where the reader looks, until he changes the text.
    findNote_ = new QLabel(this);
    connect(findBox_, &QLineEdit::textChanged, findNote_, &QLabel::clear);
    const auto findTyped = [this] { findNext(findBox_->text()); };
    connect(findBox_, &QLineEdit::returnPressed, this, findTyped);
    connect(findButton_, &QPushButton::clicked, this, findTyped);
    auto* findShortcut = new QShortcut(QKeySequence::Find, this);
    connect(findShortcut, &QShortcut::activated, this, [this] {
        findBox_->setFocus();
        findBox_->selectAll();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents_);
    buttons->addWidget(back_);
    buttons->addStretch();
    buttons->addWidget(findLabel);
    buttons->addWidget(findBox_);
    buttons->addWidget(findButton_);
    buttons->addWidget(findNote_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_);
}

void TextHelpViewer::showContents(const QString& helpFilePath)
{
    // A file that was missing gets another try.
    if (isOpen() && helpFilePath == path_ && hasDocument_) {
        bringToFront();
        return;
    }
    path_ = helpFilePath;
    openAtContents();
    show();
    bringToFront();
}

void TextHelpViewer::openAtContents()
{
    const QFileInfo info(path_);
    if (path_.isEmpty() || !info.isFile() || !info.isReadable()) {
        showMissingFile();
        return;
    }
    const QUrl file = QUrl::fromLocalFile(info.absoluteFilePath());
    // The browser only scrolls when asked for the document it holds: the file
    // is read afresh at every opening, so a reload is forced then.
    const bool sameDocument = browser_->source().adjusted(QUrl::RemoveFragment) == file;
    browser_->setSource(file, QTextDocument::HtmlResource);
    if (sameDocument)
        browser_->reload();
    browser_->clearHistory();
    browser_->verticalScrollBar()->setValue(0);
    findNote_->clear();
    hasDocument_ = true;
    contents_->setEnabled(true);
    const QString title = browser_->documentTitle().trimmed();
    setWindowTitle(title.isEmpty() ? kFallbackTitle : title);
}

void TextHelpViewer::showMissingFile()
{
    hasDocument_ = false;
    contents_->setEnabled(false);
    browser_->clearHistory();
    browser_->setHtml(QStringLiteral("<h3>The help file could not be opened.</h3>"
                                     "<p>It was looked for here:</p><p><tt>%1</tt></p>"
                                     "<p>Put the file back beside the program and open the help again.</p>")
                          .arg(path_.isEmpty() ? QStringLiteral("(no file named)") : path_.toHtmlEscaped()));
    setWindowTitle(kFallbackTitle);
}

void TextHelpViewer::followLink(const QUrl& link)
{
    if (!hasDocument_)
        return;
    const QUrl current = browser_->source().adjusted(QUrl::RemoveFragment);
    const QUrl target = browser_->source().resolved(link);
    if (target.adjusted(QUrl::RemoveFragment) != current)
        return;
    browser_->setSource(target, QTextDocument::HtmlResource);
}

bool TextHelpViewer::findNext(const QString& text)
{
    if (text.isEmpty() || !hasDocument_)
        return false;
    // Searched in the document, not with the cursor, so that a text that
    // stands nowhere leaves the cursor and the scroll bars where they were.
    QTextCursor found = browser_->document()->find(text, browser_->textCursor());
    if (found.isNull())
        found = browser_->document()->find(text, 0);
    if (found.isNull()) {
        findNote_->setText(QStringLiteral("Not found"));
        return false;
    }
    findNote_->clear();
    browser_->setTextCursor(found);
    return true;
}

void TextHelpViewer::bringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

} // namespace platform
