/*
 * Draws a label, a picture control and a wrapping button by hand, and turns left-button releases
 * into clicked(). A caption passes through shownCaption() into QLabel's text, where the label's
 * own painting picks it up again. The setters for spacing, picture, stretch and border store their
 * value and request a repaint, so drawing happens later, from the event loop.
 */
#include "platform/Controls.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTextLayout>

#include <algorithm>

namespace platform {

// Reads the caption once from left to right, taking "&&" as a pair: "&Save && Quit" gives "Save &
// Quit", and "&&&" gives "&", since the third one stands alone. A lone "&" at the end is dropped
// too.
QString shownCaption(const QString& caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                shown.append(u'&');
                ++i;
            }
            continue;
        }
        shown.append(caption[i]);
    }
    return shown;
}

Label::Label(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Label::setCaption(const QString& caption)
{
    caption_ = caption;
    setText(shownCaption(caption));
}

void Label::setLineSpacing(int pixels)
{
    // A negative spacing becomes 0, which hands painting back to QLabel.
    lineSpacing_ = std::max(0, pixels);
    update();
}

void Label::paintEvent(QPaintEvent* event)
{
    if (lineSpacing_ == 0) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);

    // The rectangle QLabel gives its text: inside the margin, indented from a frame.
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int inset = indent();
    // A negative indent asks for QLabel's default, half the width of an "x" less the margin, and
    // that applies only with a frame. Without one the inset stays negative and the block below
    // leaves the area as it is.
    if (inset < 0 && frameWidth() > 0)
        inset = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    const Qt::Alignment align = alignment();
    if (inset > 0) {
        if (align & Qt::AlignLeft)
            area.setLeft(area.left() + inset);
        if (align & Qt::AlignRight)
            area.setRight(area.right() - inset);
        if (align & Qt::AlignTop)
            area.setTop(area.top() + inset);
        if (align & Qt::AlignBottom)
            area.setBottom(area.bottom() - inset);
    }

    // Line breaks as QPainter::drawText reads them: a carriage return is a blank.
    QString shown = text();
    // QTextLayout breaks at a line separator, not at a newline, so newlines are swapped before the
    // layout is made. The order of the two replacements does not matter.
    shown.replace(u'\r', u' ').replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(shown, font());
    QTextOption option(align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    // createLine() returns an invalid line once the text is used up. Each line needs its width
    // before the next is made, because the width decides where the next one starts.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, lines * lineSpacing_));
        ++lines;
    }
    layout.endLayout();

    const int height = (lines - 1) * lineSpacing_ + fontMetrics().ascent() + fontMetrics().descent();
    int top = area.top();
    // bottom() is the last row inside the area, hence the + 1: with rows 0 to 99 and a height of
    // 39 the text starts at row 61 and ends at row 99.
    if (align & Qt::AlignBottom)
        top = area.bottom() + 1 - height;
    else if (align & Qt::AlignVCenter)
        top += (area.height() - height) / 2;

    // The option takes over the widget's current palette group, so a disabled label gets its
    // disabled colour.
    QStyleOption look;
    look.initFrom(this);
    painter.setPen(look.palette.color(foregroundRole()));
    // Text too wide or too tall for the area is cut off here instead of running into the margin.
    painter.setClipRect(area);
    layout.draw(&painter, QPointF(area.left(), top));
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A release outside the label cancels the click. The signal goes out last, so nothing here
    // touches the label after a handler has run.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

ImageControl::ImageControl(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves would arrive only while a button is held down.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ImageControl::setPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

void ImageControl::setStretch(bool stretch)
{
    stretch_ = stretch;
    update();
}

void ImageControl::setBorder(bool border)
{
    border_ = border;
    update();
}

void ImageControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect inner = border_ ? rect().adjusted(1, 1, -1, -1) : rect();
    if (!picture_.isNull()) {
        if (stretch_) {
            // Smoothing is needed only when the picture is really scaled.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, picture_.size() != inner.size());
            painter.drawPixmap(inner, picture_);
        } else {
            painter.drawPixmap(inner.topLeft(), picture_);
        }
    }
    if (border_) {
        painter.setPen(Qt::black);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so a 10 by
        // 10 control passes 9 by 9 to keep the right and bottom edges visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handler is not called, so the event stays accepted and the release does not travel
    // on to the parent.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ImageControl::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved();
    QWidget::mouseMoveEvent(event);
}

} // namespace platform

#include <QStyleOptionButton>
#include <QStylePainter>

namespace platform {

void Button::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // With the text cleared the style draws only the button itself; the caption follows below with
    // word wrap.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 0, -2, 0);
    painter.drawItemText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(), isEnabled(),
                         text(), QPalette::ButtonText);
}

void TextBox::insertFromMimeData(const QMimeData* source)
{
    // Qt 6.4 takes the first format of what is pasted without asking whether
    // there is one, and an empty X clipboard offers none: a crash, not a no-op.
    if (source && !source->formats().isEmpty())
        QPlainTextEdit::insertFromMimeData(source);
}

} // namespace platform
