#include "support/Monkey.h"

#include "platform/Form.h"
#include "support/CrashNote.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdio>

namespace qz::test {

namespace {

// How long a person stays with a modal window before giving up and closing it.
constexpr double kPatienceSeconds = 60.0;
// Modal windows opened from modal windows deeper than this close at once.
constexpr std::size_t kDeepestModal = 8;

QWidget* widgetOf(const QWindow* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return widget;
    return nullptr;
}

// A modal window blocks every other window but itself and what it owns.
bool blockedByModal(const QWidget& window)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    for (const QWidget* owner = &window; owner; owner = owner->parentWidget())
        if (owner == modal)
            return false;
    return true;
}

bool stillOpen(const QWidget& window)
{
    if (const auto* form = qobject_cast<const platform::Form*>(&window))
        return form->isOpen();
    return window.isVisible();
}

// The part of `control` that shows inside `window`, in the window's coordinates.
QRect visiblePart(const QWidget& control, const QWidget& window)
{
    QRect area = control.rect();
    for (const QWidget* widget = &control; widget != &window; widget = widget->parentWidget()) {
        const QWidget* box = widget->parentWidget();
        if (!box || widget->isWindow())
            return {};
        area = area.translated(widget->pos()) & box->rect();
    }
    return area;
}

// The close box as the window system delivers it: a window that a modal
// window blocks refuses it.
void pressCloseBoxOf(QWindow& window)
{
    const QWidget* widget = widgetOf(&window);
    if (!widget || !window.isVisible() || blockedByModal(*widget))
        return;
    QCloseEvent close;
    QCoreApplication::sendEvent(&window, &close);
}

struct Key {
    Qt::Key key;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

const std::array<Key, 15> kKeys = {{
    {Qt::Key_Tab, QStringLiteral("\t")},
    {Qt::Key_Backtab, QString(), Qt::ShiftModifier},
    {Qt::Key_Return, QStringLiteral("\r")},
    {Qt::Key_Enter, QStringLiteral("\r"), Qt::KeypadModifier},
    {Qt::Key_Escape, QStringLiteral("\x1b")},
    {Qt::Key_Space, QStringLiteral(" ")},
    {Qt::Key_Backspace, QStringLiteral("\b")},
    {Qt::Key_Delete, QString()},
    {Qt::Key_Left, QString()},
    {Qt::Key_Right, QString()},
    {Qt::Key_Up, QString()},
    {Qt::Key_Down, QString()},
    {Qt::Key_Home, QString()},
    {Qt::Key_End, QString()},
    {Qt::Key_PageDown, QString()},
}};

const std::array<Key, 10> kEditChords = {{
    {Qt::Key_V, QString(), Qt::ControlModifier},
    {Qt::Key_V, QString(), Qt::ControlModifier},
    {Qt::Key_V, QString(), Qt::ControlModifier},
    {Qt::Key_A, QString(), Qt::ControlModifier},
    {Qt::Key_X, QString(), Qt::ControlModifier},
    {Qt::Key_C, QString(), Qt::ControlModifier},
    {Qt::Key_Z, QString(), Qt::ControlModifier},
    {Qt::Key_Insert, QString(), Qt::ShiftModifier},
    {Qt::Key_Delete, QString(), Qt::ShiftModifier},
    {Qt::Key_Insert, QString(), Qt::ControlModifier},
}};

// Letters that captions mark for the Alt key come up more often.
const QString kAltLetters = QStringLiteral("AVOCBAVOCBQZ");
const QString kPrintable = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 &<>'\"-_.,;:!?%$#@/\\");
const std::array<QString, 10> kBeyondAscii = {
    QStringLiteral("\u00e9"), QStringLiteral("\u00dc"), QStringLiteral("\u00df"),     QStringLiteral("\u00f1"),
    QStringLiteral("\u20ac"), QStringLiteral("\u0436"), QStringLiteral("\u65e5"),     QStringLiteral("\U0001F600"),
    QStringLiteral("\u0301"), QStringLiteral("\u00a0"),
};

Key printableKey(QChar c)
{
    const QChar upper = c.toUpper();
    const auto code = static_cast<Qt::Key>(upper.unicode());
    return {code, QString(c), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier};
}

} // namespace

Monkey::Monkey(platform::VirtualEventPump& pump, std::uint32_t seed, int events)
    : pump_(pump), seed_(seed), events_(events), random_(seed), tracing_(qEnvironmentVariableIsSet("QZ_MONKEY_TRACE"))
{
    pump_.setModalFallback([this](QWidget& window) { handleModal(window); });
}

Monkey::~Monkey()
{
    pump_.setModalFallback({});
    CrashNote::clear();
}

QString Monkey::where() const
{
    return QStringLiteral("seed %1, event %2 (replay: QZ_MONKEY_SEED=%1 QZ_MONKEY_EVENTS=%2)").arg(seed_).arg(sent_);
}

void Monkey::trace(const QString& what)
{
    if (!tracing_)
        return;
    lastTraced_ = sent_;
    // Straight to the output, past Qt Test's cap on messages: a late failing
    // event must show too. Flushed, so it stands in order with Qt Test's lines.
    std::printf("monkey %d at %.3f s: %s\n", sent_, pump_.nowSeconds(), qPrintable(what));
    std::fflush(stdout);
}

void Monkey::start()
{
    // Every run starts from the same clipboard, whatever ran before it.
    QGuiApplication::clipboard()->clear();
    fire();
}

void Monkey::fire()
{
    if (spent())
        return;
    ++sent_;
    CrashNote::set(QStringLiteral("monkey: ") + where());
    // The next event is due before this one is handled: it arrives during the
    // handler's own waits, as a person's next click would. Its delay is drawn
    // also after the last event, so that a replay up to an event draws the
    // same numbers as the full run.
    if (const double delay = nextDelay(); sent_ < events_)
        pump_.after(delay, [this, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.expired())
                fire();
        });
    const int event = sent_;
    act();
    if (lastTraced_ < event)
        trace(QStringLiteral("nothing to act on"));
    checkFocus();
}

double Monkey::nextDelay()
{
    const double roll = between(0.0, 1.0);
    if (roll < 0.25)
        return 0.0;
    if (roll < 0.85)
        return between(0.01, 0.5);
    if (roll < 0.97)
        return between(0.5, 3.0);
    return between(3.0, 15.0);
}

void Monkey::act()
{
    const int roll = below(100);
    if (roll < 40)
        click(false);
    else if (roll < 46)
        click(true);
    else if (roll < 54)
        movePointer();
    else if (roll < 89)
        pressKey();
    else if (roll < 94)
        changeClipboard();
    else if (roll < 98)
        pressCloseBox();
    else
        closeBoxThenClick();
}

std::vector<QWindow*> Monkey::openWindows() const
{
    std::vector<QWindow*> open;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && widgetOf(window))
            open.push_back(window);
    return open;
}

QWindow* Monkey::pickWindow()
{
    // A modal window is where a person looks first.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->windowHandle() && chance(0.5))
        return modal->windowHandle();
    const std::vector<QWindow*> open = openWindows();
    return open.empty() ? nullptr : open[static_cast<std::size_t>(below(static_cast<int>(open.size())))];
}

void Monkey::click(bool twice)
{
    QWindow* window = pickWindow();
    QWidget* top = window ? widgetOf(window) : nullptr;
    if (!top || top->width() < 2 || top->height() < 2)
        return;
    QRect area(1, 1, top->width() - 1, top->height() - 1);
    if (chance(0.7)) {
        // Mostly on something that takes clicks, buttons above all, now and
        // then on anything.
        const bool enabledOnly = chance(0.8);
        std::vector<QRect> controls;
        for (const QWidget* control : top->findChildren<QWidget*>()) {
            if (!control->isVisible() || control->window() != top || (enabledOnly && !control->isEnabled()))
                continue;
            const QRect part = visiblePart(*control, *top) & area;
            if (part.isEmpty())
                continue;
            const int weight = qobject_cast<const QAbstractButton*>(control) ? 8 : 1;
            controls.insert(controls.end(), static_cast<std::size_t>(weight), part);
        }
        if (!controls.empty())
            area = controls[static_cast<std::size_t>(below(static_cast<int>(controls.size())))];
    }
    const QPoint at(area.x() + below(area.width()), area.y() + below(area.height()));
    // The window manager brings forward what is clicked, unless a modal window holds on.
    if (!blockedByModal(*top))
        top->activateWindow();
    trace(QStringLiteral("%1 %2 at %3,%4 (%5)")
              .arg(twice ? QStringLiteral("double click") : QStringLiteral("click"), top->objectName())
              .arg(at.x())
              .arg(at.y())
              .arg(top->childAt(at) ? top->childAt(at)->metaObject()->className() : "window"));
    if (twice)
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
    else
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
}

void Monkey::movePointer()
{
    QWindow* window = pickWindow();
    if (!window || window->width() < 2 || window->height() < 2)
        return;
    const QPoint at(1 + below(window->width() - 1), 1 + below(window->height() - 1));
    trace(QStringLiteral("pointer to %1,%2 in %3").arg(at.x()).arg(at.y()).arg(window->objectName()));
    QTest::mouseMove(window, at);
}

void Monkey::pressKey()
{
    QWindow* window = QGuiApplication::focusWindow();
    if (!window || !window->isVisible()) {
        window = pickWindow();
        QWidget* top = window ? widgetOf(window) : nullptr;
        if (!top)
            return;
        if (!blockedByModal(*top))
            top->activateWindow();
    }
    Key key;
    const int roll = below(100);
    if (roll < 35) {
        key = kKeys[static_cast<std::size_t>(below(static_cast<int>(kKeys.size())))];
    } else if (roll < 50) {
        key = kEditChords[static_cast<std::size_t>(below(static_cast<int>(kEditChords.size())))];
    } else if (roll < 60) {
        pressMnemonic(*window, kAltLetters[below(static_cast<int>(kAltLetters.size()))]);
        return;
    } else if (roll < 90) {
        key = printableKey(kPrintable[below(static_cast<int>(kPrintable.size()))]);
    } else {
        key = {Qt::Key_unknown, kBeyondAscii[static_cast<std::size_t>(below(static_cast<int>(kBeyondAscii.size())))]};
    }
    QStringList told;
    if (key.key != Qt::Key_unknown)
        told << QKeySequence(key.modifiers | key.key).toString();
    if (!key.text.isEmpty() && key.text.at(0).isPrint())
        told << QLatin1Char('"') + key.text + QLatin1Char('"');
    trace(QStringLiteral("key %1 to %2").arg(told.join(QLatin1Char(' ')), window->objectName()));
    QTest::sendKeyEvent(QTest::Click, window, key.key, key.text, key.modifiers);
}

void Monkey::pressMnemonic(QWindow& window, QChar letter)
{
    // Qt presses the button that a caption marks for Alt and the letter, then
    // releases it a tenth of a second later on the wall clock, which no seed
    // could replay. The button is clicked here at once instead, as Qt would
    // have it: one such button is clicked, of several the next takes the focus.
    QWidget* top = widgetOf(&window);
    if (!top || blockedByModal(*top))
        return;
    trace(QStringLiteral("Alt+%1 in %2").arg(letter).arg(top->objectName()));
    const QKeySequence chord(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(letter.toUpper().unicode())));
    std::vector<QAbstractButton*> marked;
    for (QAbstractButton* button : top->findChildren<QAbstractButton*>())
        if (button->window() == top && button->isVisible() && button->isEnabled()
            && QKeySequence::mnemonic(button->text()) == chord)
            marked.push_back(button);
    if (marked.size() == 1) {
        if (marked.front()->isCheckable() && (marked.front()->focusPolicy() & Qt::ClickFocus))
            marked.front()->setFocus(Qt::ShortcutFocusReason);
        marked.front()->click();
    } else if (!marked.empty()) {
        auto focused = std::find(marked.begin(), marked.end(), top->focusWidget());
        QAbstractButton* next = focused == marked.end() || focused + 1 == marked.end() ? marked.front() : *(focused + 1);
        next->setFocus(Qt::ShortcutFocusReason);
    }
}

void Monkey::changeClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const int kind = below(4);
    trace(QStringLiteral("clipboard %1").arg(QStringList{"without formats", "cleared", "text", "rich text"}[kind]));
    switch (kind) {
    case 0:
        // What an empty X clipboard offers: data without a single format.
        clipboard->setMimeData(new QMimeData);
        break;
    case 1:
        clipboard->clear();
        break;
    case 2: {
        const QString alphabet = kPrintable + QStringLiteral("\r\n\t\u00e9\u20ac\u65e5\u0000");
        QString text;
        const int length = chance(0.2) ? 300 + below(400) : below(20);
        for (int i = 0; i < length; ++i)
            text += alphabet[below(static_cast<int>(alphabet.size()))];
        clipboard->setText(text);
        break;
    }
    default: {
        auto* data = new QMimeData;
        data->setHtml(QStringLiteral("<b>Zibbo</b> <i>&amp;</i> <a href=\"x\">Quorrin'</a>"));
        clipboard->setMimeData(data);
        break;
    }
    }
}

QWindow* Monkey::pickCloseBox()
{
    const std::vector<QWindow*> open = openWindows();
    if (open.empty())
        return nullptr;
    QWindow* window = open[static_cast<std::size_t>(below(static_cast<int>(open.size())))];
    // A window that nothing owns may be what keeps the program running: its
    // close box is pressed less often, so that a program lives long enough to
    // reach into its games.
    const QWidget* widget = widgetOf(window);
    if (widget && !widget->parentWidget() && !widget->isModal() && !chance(1.0 / 12.0))
        return nullptr;
    return window;
}

void Monkey::pressCloseBox()
{
    if (QWindow* window = pickCloseBox()) {
        trace(QStringLiteral("close box of %1").arg(window->objectName()));
        pressCloseBoxOf(*window);
    }
}

void Monkey::closeBoxThenClick()
{
    // The close comes through the window system's queue and the click right
    // behind it, so that the close may reach the program inside the click's
    // handler.
    if (const QPointer<QWindow> window = pickCloseBox()) {
        trace(QStringLiteral("close box of %1, queued").arg(window->objectName()));
        QMetaObject::invokeMethod(
            &queue_,
            [window] {
                if (window)
                    pressCloseBoxOf(*window);
            },
            Qt::QueuedConnection);
    }
    click(false);
}

void Monkey::checkFocus()
{
    for (QWindow* window : openWindows()) {
        const auto* form = qobject_cast<const platform::Form*>(widgetOf(window));
        if (!form || !form->isOpen())
            continue;
        const QWidget* focus = form->focusWidget();
        if (focus && !form->isInSight(*focus))
            faults_ << QStringLiteral("%1: %2 has the keyboard focus in %3, outside the window")
                           .arg(where(), focus->metaObject()->className(), form->objectName());
    }
}

void Monkey::handleModal(QWidget& window)
{
    std::erase_if(modals_, [](const QPointer<QWidget>& modal) { return !modal || !stillOpen(*modal); });
    if (modals_.size() >= kDeepestModal) {
        window.close();
        return;
    }
    modals_.emplace_back(&window);
    // The events go on to every open window; a person who gets nowhere closes it.
    pump_.after(kPatienceSeconds, [modal = QPointer<QWidget>(&window)] {
        if (modal && stillOpen(*modal))
            modal->close();
    });
}

} // namespace qz::test
