#pragma once

#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace platform {

// What a label shows for a caption: a single "&" marks an access key and is not
// shown, "&&" shows as one "&".
QString shownCaption(const QString& caption);

// A label that shows its caption as plain text, never as markup.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }

    // Sets its lines this many pixels apart in place of its font's own line
    // spacing: the free stand-in fonts space theirs wider than the faces the
    // labels were laid out for. 0 goes back to the font's.
    void setLineSpacing(int pixels);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString caption_;
    int lineSpacing_ = 0;
};

// An image control: shows a picture (stretched to its size or at its own
// size), optionally inside a thin border; looks the same when disabled, and
// takes clicks and pointer moves only while enabled.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }
    // The number the picture had in its list, for observers; 0 when unknown.
    void setPictureNumber(int number) { pictureNumber_ = number; }
    int pictureNumber() const { return pictureNumber_; }
    void setStretch(bool stretch);
    void setBorder(bool border);
    bool hasBorder() const { return border_; }
    bool stretch() const { return stretch_; }

signals:
    void clicked();
    void mouseMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
    int pictureNumber_ = 0;
    bool stretch_ = false;
    bool border_ = false;
};

} // namespace platform

#include <QPlainTextEdit>
#include <QPushButton>

namespace platform {

// A text box of several lines. A paste of nothing (an empty clipboard) leaves
// it as it was.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}

protected:
    void insertFromMimeData(const QMimeData* source) override;
};

// A push button whose caption wraps onto a second line when it is too long for
// one; text() stays the caption as given.
class Button : public QPushButton {
    Q_OBJECT
public:
    explicit Button(const QString& caption, QWidget* parent = nullptr) : QPushButton(caption, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace platform
