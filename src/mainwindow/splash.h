#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>

class AboutDialog;
class QLabel;
class QPushButton;
struct AppContext;

// frmKivCardSplash: shown at start for 1500 ms, or until a key press or a
// click; then it asks for the board (finished()) and goes. Its button shows
// the About window and holds the count-down until it is pressed again.
class Splash : public QDialog {
    Q_OBJECT
public:
    static constexpr int CountdownMs = 1500;
    static constexpr int WidthTwips = 7380;
    static constexpr int HeightTwips = 4245;

    explicit Splash(AppContext &context, QWidget *parent = nullptr);

    // Shows the splash and starts the count-down.
    void start();
    bool countdownRunning() const { return m_timer.isActive(); }
    AboutDialog *aboutWindow() const;

signals:
    // Time to show the board (ShowBoard). Emitted once.
    void finished();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aboutPressed();
    void showBoard();

    AppContext &m_context;
    QTimer m_timer;
    QPushButton *m_button = nullptr;
    QPointer<AboutDialog> m_about;
    bool m_finished = false;
};
