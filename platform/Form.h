#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

// A top-level window of the game. Closing it (its close box or close()) runs
// its Unload handler, then reports `closed`. endSilently() closes it without
// the handler, as when the program ends.
//
// A control that lies wholly outside the window's inner area cannot be seen,
// so the keyboard cannot reach it either; it takes focus again once the window
// has grown to show it.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);

    void setUnloadHandler(std::function<void()> handler) { onUnload_ = std::move(handler); }
    void setActivateHandler(std::function<void()> handler) { onActivate_ = std::move(handler); }

    bool isOpen() const { return open_; }
    void endSilently();

    // Fixed single border: a minimise button beside the close box (never a
    // maximise button). Set before the window first shows.
    void setMinimiseButton(bool shown);

    // The outer size in twips, as the window's frame would measure it.
    void setOuterSizeTwips(int widthTwips, int heightTwips);
    int outerHeightTwips() const { return outerHeightTwips_; }
    int outerWidthTwips() const { return outerWidthTwips_; }
    // Sets the size inside the border, in twips.
    void setInnerSizeTwips(int widthTwips, int heightTwips);
    // Centres the window on the screen.
    void centre();

    // Whether some part of `control`, a widget inside this window, lies inside
    // the window's inner area.
    bool isInSight(const QWidget& control) const;

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void keepFocusInSight();

    std::function<void()> onUnload_;
    std::function<void()> onActivate_;
    bool open_ = false;
    bool silent_ = false;
    int outerWidthTwips_ = 0;
    int outerHeightTwips_ = 0;
    // Controls out of sight, with the focus policy each gets back in sight.
    std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> outOfSight_;
};

} // namespace platform
