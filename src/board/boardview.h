#pragma once

#include "board/boardlayout.h"
#include "board/boardmodel.h"

#include <QPoint>
#include <QWidget>

class BoardCanvas;
class QLineEdit;
class QScrollBar;

// The board window (frmMain): the viewport picOutside holding the board
// surface picInside (the canvas), the scroll bars hsbmain and vsbmain laid
// out by the board geometry, and the hidden focus sink txtDummy. It passes
// on what the mouse does on the board; the main window decides what that
// means. While txtDummy has the focus the board takes the keyboard: the
// arrows move the focus card (scrolled into sight), Enter opens it.
class BoardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int FocusSinkAboveBottom = 500;  // twips
    static constexpr int FocusSinkWidth = 150;
    static constexpr int FocusSinkHeight = 225;

    explicit BoardView(QWidget *parent = nullptr);

    void setLayout(const BoardLayout &layout);
    const BoardLayout &boardLayout() const;
    void setContents(const BoardContents &contents);
    BoardCanvas *canvas() const { return m_canvas; }

    QWidget *viewport() const { return m_viewport; }
    QScrollBar *horizontalScrollBar() const { return m_horizontal; }
    QScrollBar *verticalScrollBar() const { return m_vertical; }
    QLineEdit *focusSink() const { return m_focusSink; }

    // Scroll positions in twips; the surface sits at (-horizontal, -vertical).
    int horizontalValue() const;
    int verticalValue() const;

    // The board window's inner size in twips.
    QSize innerSizeTwips() const;

signals:
    void cardPressed(int button, Qt::MouseButton mouseButton);
    void cardDragged(int button, int targetPanel, double yTwips);
    void panelPressed(int panel, double yTwips);
    void panelDoubleClicked(int panel, double yTwips);
    void panelHeadingClicked(int panel);
    // A turn of the mouse wheel over the board: rotation in 120ths of a notch
    // (negative toward the user), the mouse keys and the global position.
    void wheelTurned(int rotation, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint globalPos);
    // The board has the focus back: txtDummy took it, or the board was
    // pressed (which gives txtDummy the focus when it had not).
    void focusSinkEntered();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrange();
    void applyScrollBar(QScrollBar *bar, const ScrollBarState &state);
    void scrollSurface();
    // Scrolls so that the card is in sight.
    void showCard(int button);

    QWidget *m_viewport = nullptr;
    BoardCanvas *m_canvas = nullptr;
    QScrollBar *m_horizontal = nullptr;
    QScrollBar *m_vertical = nullptr;
    QLineEdit *m_focusSink = nullptr;
};
