/*
 * Keeps a fixed-size window's open state, size and keyboard focus in step with Qt's events.
 * Showing marks it open, and only an open window runs the unload handler and emits its signal on
 * closing. Showing and resizing also recheck which controls are in sight, taking focus policies
 * away or giving them back.
 */
#include "platform/Form.h"

#include "platform/Geometry.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace platform {

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // Fixed single border: no maximise box, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
}

void Form::setMinimiseButton(bool shown)
{
    setWindowFlag(Qt::WindowMinimizeButtonHint, shown);
}

void Form::showEvent(QShowEvent* event)
{
    open_ = true;
    // Controls may have been placed after the window took its size.
    keepFocusInSight();
    QWidget::showEvent(event);
}

void Form::resizeEvent(QResizeEvent* event)
{
    keepFocusInSight();
    QWidget::resizeEvent(event);
}

bool Form::isInSight(const QWidget& control) const
{
    // Clipped by every box it lies in, up to the window.
    QRect area = control.rect();
    for (const QWidget* widget = &control; widget != this; widget = widget->parentWidget()) {
        const QWidget* box = widget->parentWidget();
        if (!box || widget->isWindow())
            return false;
        // Moves the area into the parent's coordinates before clipping: a control 50 pixels wide
        // at x = 300 in a box 280 wide leaves nothing.
        area = area.translated(widget->pos()) & box->rect();
        if (area.isEmpty())
            return false;
    }
    return true;
}

void Form::keepFocusInSight()
{
    std::erase_if(outOfSight_, [this](const auto& entry) {
        if (!entry.first)
            return true;
        if (!isInSight(*entry.first))
            return false;
        entry.first->setFocusPolicy(entry.second);
        return true;
    });
    for (QWidget* control : findChildren<QWidget*>()) {
        // The NoFocus test also skips controls already recorded; a second entry would save NoFocus
        // as the policy to give back.
        if (control->window() != this || control->focusPolicy() == Qt::NoFocus || isInSight(*control))
            continue;
        outOfSight_.emplace_back(control, control->focusPolicy());
        control->setFocusPolicy(Qt::NoFocus);
        // A new policy does not take away focus already held, by the control or by a widget inside
        // it, so it is moved on here.
        if (QWidget* focus = focusWidget(); focus && (focus == control || control->isAncestorOf(focus))) {
            focus->clearFocus();
            focusNextChild();
        }
    }
}

void Form::closeEvent(QCloseEvent* event)
{
    if (!open_) {
        event->accept();
        return;
    }
    // Cleared before the handler runs, so a close event arriving during it takes the early return
    // and cannot unload twice.
    open_ = false;
    if (!silent_ && onUnload_)
        onUnload_();
    event->accept();
    emit closed();
}

void Form::changeEvent(QEvent* event)
{
    // This event comes on losing activation too; isActiveWindow() lets only the gain through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && onActivate_)
        onActivate_();
    QWidget::changeEvent(event);
}

void Form::endSilently()
{
    silent_ = true;
    close();
    hide();
}

void Form::setOuterSizeTwips(int widthTwips, int heightTwips)
{
    outerWidthTwips_ = widthTwips;
    outerHeightTwips_ = heightTwips;
    // An outer width of 4920 twips gives (4920 - 120) / 15 = 320 pixels inside.
    setFixedSize(pixels(widthTwips - kFrameWidthTwips), pixels(heightTwips - kFrameHeightTwips));
}

void Form::setInnerSizeTwips(int widthTwips, int heightTwips)
{
    outerWidthTwips_ = widthTwips + kFrameWidthTwips;
    outerHeightTwips_ = heightTwips + kFrameHeightTwips;
    setFixedSize(pixels(widthTwips), pixels(heightTwips));
}

void Form::centre()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Zero means no size was set in twips; the present one plus the frame stands in, so 320 pixels
    // count as 328.
    const int outerW = pixels(outerWidthTwips_ ? outerWidthTwips_ : twips(width()) + kFrameWidthTwips);
    const int outerH = pixels(outerHeightTwips_ ? outerHeightTwips_ : twips(height()) + kFrameHeightTwips);
    move(area.x() + (area.width() - outerW) / 2, area.y() + (area.height() - outerH) / 2);
}

} // namespace platform
