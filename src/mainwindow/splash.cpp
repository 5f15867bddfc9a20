/*
 * Builds a frameless start-up window with a painted logo, the product texts and one button, and
 * ends it on the first of a timer, a key or a click. start centres the window, shows it and starts
 * a 1500 ms single-shot timer. The timeout, keyPressEvent, mousePressEvent and the button's event
 * filter all lead to showBoard, which acts once: it hides the window, emits finished and closes
 * it. The first press of the button stops the count-down and opens the About window; later presses
 * restart the count-down.
 */
#include "mainwindow/splash.h"

#include "board/boardgeometry.h"
#include "mainwindow/aboutwindow.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Paints three grey panels 31 pixels apart, at x = 4, 35 and 66, each holding three cards. The
// colour index (panel + card) % 3 moves on by one per panel, so no row repeats a colour across the
// panels.
QPixmap logo()
{
    // A small planning board: three panels holding T cards.
    QPixmap pixmap(96, 72);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x80, 0x80, 0x80));
    const QColor cards[] = {QColor(0xFF, 0xFF, 0x00), QColor(0xDE, 0x31, 0x63), QColor(0x7F, 0xD0, 0x7F)};
    for (int panel = 0; panel < 3; ++panel) {
        p.setBrush(QColor(0x80, 0x80, 0x80));
        p.drawRect(4 + panel * 31, 4, 27, 64);
        for (int card = 0; card < 3; ++card) {
            p.setBrush(cards[(panel + card) % 3]);
            // Each card is a 21-by-6 head with a 7-by-8 stem centred under it. In the first panel
            // the head spans 7 to 28 and the stem 14 to 21.
            p.drawRect(7 + panel * 31, 10 + card * 18, 21, 6);
            p.drawRect(14 + panel * 31, 16 + card * 18, 7, 8);
        }
    }
    return pixmap;
}

}  // namespace

Splash::Splash(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmKivCardSplash"));
    // A fixed window without a control box that stays out of the task bar.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // The size is fixed in twips and converted for the device's resolution.
    setFixedSize(TwipScale::forDevice(*this).toPixels(QSize(WidthTwips, HeightTwips)));
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("imgLogo"));
    picture->setPixmap(logo());
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    auto *title = new QLabel(QStringLiteral("KivCards"));
    title->setObjectName(QStringLiteral("lblProductName"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *product = new QLabel(QStringLiteral("Electronic T Card Planning Board"));
    product->setObjectName(QStringLiteral("lblProduct"));
    product->setAlignment(Qt::AlignCenter);
    layout->addWidget(product);
    auto *notice = new QLabel(QStringLiteral("Copyright (c) The KivCards developers 2008 - %1")
                                  .arg(QDate::currentDate().year()));
    notice->setObjectName(QStringLiteral("lblCopyright"));
    notice->setAlignment(Qt::AlignCenter);
    layout->addWidget(notice);
    auto *version = new QLabel(AboutDialog::versionText());
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    m_button = new QPushButton(QStringLiteral("About KivCards"));
    m_button->setObjectName(QStringLiteral("cmdSplash"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_button);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_button, &QPushButton::clicked, this, &Splash::aboutPressed);

    // Key preview: a key anywhere on the splash shows the board.
    m_button->installEventFilter(this);

    m_timer.setSingleShot(true);
    m_timer.setInterval(CountdownMs);
    connect(&m_timer, &QTimer::timeout, this, &Splash::showBoard);
}

AboutDialog *Splash::aboutWindow() const { return m_about.data(); }

void Splash::start()
{
    // Centred in the primary screen's available area; with no screen the window stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    m_timer.start();
}

void Splash::aboutPressed()
{
    // The button's caption tells the first press apart from the later ones.
    if (m_button->text() == QStringLiteral("About KivCards")) {
        m_timer.stop();
        // Parentless, so that it may stay open after the splash has gone;
        // it does not keep the program running once the main window closes.
        m_about = new AboutDialog(m_context);
        m_about->setAttribute(Qt::WA_DeleteOnClose);
        m_about->setAttribute(Qt::WA_QuitOnClose, false);
        m_about->show();
        m_button->setText(QStringLiteral("Click to Continue"));
    } else {
        // A later press restarts the full 1500 ms count-down rather than showing the board at
        // once.
        m_timer.start();
    }
}

void Splash::keyPressEvent(QKeyEvent *event)
{
    // Accepted so that the event goes no further up to the parent.
    event->accept();
    showBoard();
}

void Splash::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    showBoard();
}

bool Splash::eventFilter(QObject *watched, QEvent *event)
{
    // Keys go to the focused button, not to the dialog's keyPressEvent. Catching them here makes
    // any key end the splash, and returning true keeps the button's own key handling from running.
    if (watched == m_button && event->type() == QEvent::KeyPress) {
        showBoard();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Splash::showBoard()
{
    // The timer, a key and a click can each arrive; m_finished makes finished() go out only once.
    if (m_finished)
        return;
    m_finished = true;
    m_timer.stop();
    // Out of the way first: the sign-on that follows must not open behind it.
    hide();
    emit finished();
    close();
}
