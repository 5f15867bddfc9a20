#pragma once

#include <QObject>

#include <optional>

class BoardView;
class QScrollBar;

// What one turn of the mouse wheel does to the board's vertical scroll bar.
// Rotation is in 120ths of a notch, negative when the wheel is turned toward
// the user; the bar's values are twips. Each unit of rotation moves the board
// two twips, so a notch moves it 240 twips.
struct WheelScrollRule {
    static constexpr int TwipsPerRotationUnit = 2;

    // The bar's new value, or nothing when the wheel leaves the board where
    // it is: the bar is hidden, or a turn toward the user would pass the end.
    // A turn away from the user that would pass the top scrolls to the top.
    static std::optional<int> newValue(int rotation, int value, int minimum, int maximum, bool barVisible);
};

// Turns wheel events into scrolling of the board's vertical bar (vsbmain).
// Setting the bar's value moves the board surface with it.
class WheelScroller : public QObject {
    Q_OBJECT
public:
    explicit WheelScroller(QScrollBar &verticalBar, QObject *parent = nullptr);

    // A scroller for the board view, owned by it: every wheel turn over the
    // board, its surface or its scroll bars scrolls it.
    static WheelScroller *attach(BoardView &view);

    // One turn of the wheel.
    void turn(int rotation);

protected:
    // Installed on a widget (the board's viewport), it takes the wheel events
    // of that widget and of everything in it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScrollBar &m_bar;
};
