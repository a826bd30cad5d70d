#pragma once

#include "platform/Form.h"

#include <QString>
#include <QStringList>
#include <QUrl>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace platform {

// Opens a help file at its contents page.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void showContents(const QString& helpFilePath) = 0;
};

// Test double: remembers which files it was asked to show.
class RecordingHelpViewer final : public HelpViewer {
public:
    void showContents(const QString& helpFilePath) override { shown.append(helpFilePath); }

    QStringList shown;
};

// The help window: shows an HTML help file, follows the links inside it and
// ignores links that lead out of it.
class TextHelpViewer final : public Form, public HelpViewer {
    Q_OBJECT
public:
    explicit TextHelpViewer(QWidget* parent = nullptr);

    // Opens the file at its top; while the window is open on the same file it
    // only comes to the front and keeps the reader's place. A missing file
    // shows a message in the window instead.
    void showContents(const QString& helpFilePath) override;

    QTextBrowser* browser() const { return browser_; }
    QLineEdit* findBox() const { return findBox_; }
    // "Not found" beside the find box after a find that failed, else empty.
    QLabel* findNote() const { return findNote_; }
    // True when the file could be read and is shown.
    bool hasDocument() const { return hasDocument_; }
    // Selects and shows the next place after the cursor where `text` stands,
    // from the top again after the last; false when it stands nowhere, and
    // then the reader's place stays as it was.
    bool findNext(const QString& text);

private:
    void openAtContents();
    void showMissingFile();
    void followLink(const QUrl& link);
    void bringToFront();

    QTextBrowser* browser_ = nullptr;
    QPushButton* contents_ = nullptr;
    QPushButton* back_ = nullptr;
    QLineEdit* findBox_ = nullptr;
    QPushButton* findButton_ = nullptr;
    QLabel* findNote_ = nullptr;
    QString path_;
    bool hasDocument_ = false;
};

} // namespace platform
