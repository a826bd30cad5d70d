#pragma once

#include <QWidget>
#include <functional>

namespace platform {

// A top-level window of the game. Closing it (its close box or close()) runs
// its Unload handler, then reports `closed`. endSilently() closes it without
// the handler, as when the program ends.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);

    void setUnloadHandler(std::function<void()> handler) { onUnload_ = std::move(handler); }
    void setActivateHandler(std::function<void()> handler) { onActivate_ = std::move(handler); }

    bool isOpen() const { return open_; }
    void endSilently();

    // The outer size in twips, as the window's frame would measure it.
    void setOuterSizeTwips(int widthTwips, int heightTwips);
    int outerHeightTwips() const { return outerHeightTwips_; }
    int outerWidthTwips() const { return outerWidthTwips_; }
    // Sets the size inside the border, in twips.
    void setInnerSizeTwips(int widthTwips, int heightTwips);
    // Centres the window on the screen.
    void centre();

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::function<void()> onUnload_;
    std::function<void()> onActivate_;
    bool open_ = false;
    bool silent_ = false;
    int outerWidthTwips_ = 0;
    int outerHeightTwips_ = 0;
};

} // namespace platform
