#include "launcher/controlwiring.h"

#include "launcher/demoprogress.h"
#include "launcher/optionsdialog.h"
#include "launcher/toast.h"
#include "ui_updater.h"

#include <QTimer>
#include <QWebFrame>
#include <QWebPage>

namespace {

void styleButtons(QWidget *window, Ui::Updater *ui)
{
    const auto pushButtons = window->findChildren<QPushButton *>();
    for (QPushButton *button : pushButtons) {
        // The two hidden link buttons stay exactly as the form made them.
        if (button == ui->lblCurrentProcess || button == ui->lblTotalProcess)
            continue;
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(QStringLiteral("Nhấn để trải nghiệm mô phỏng giao diện"));
    }
    const auto radioButtons = window->findChildren<QRadioButton *>();
    for (QRadioButton *button : radioButtons)
        button->setCursor(Qt::PointingHandCursor);
}

// The news page stays for the whole run: a click on a link only reaches the program, and the
// view's own ways to another page, its menu of link actions and the drops of addresses, are off.
void keepNewsInPlace(QWebView *view)
{
    view->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    view->page()->mainFrame()->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
    view->page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->setAcceptDrops(false);
}

QTimer *startDemoProgress(QWidget *window, Ui::Updater *ui)
{
    auto *timer = new QTimer(window);
    timer->setProperty(DemoProgress::timerProperty, QVariant(true));
    int *counter = new int(0);
    QObject::connect(timer, &QObject::destroyed, [counter] { delete counter; });
    const auto tick = [ui, counter] { tickDemoProgress(ui, counter); };
    QObject::connect(timer, &QTimer::timeout, tick);
    timer->start(DemoProgress::tickInterval);
    tick(); // nobody should ever see the form's placeholder status texts
    return timer;
}

} // namespace

void wireControls(QWidget *window, Ui::Updater *ui)
{
    styleButtons(window, ui);
    keepNewsInPlace(ui->webView);
    QTimer *timer = startDemoProgress(window, ui);

    QObject::connect(ui->btnExit, &QAbstractButton::clicked, window, &QWidget::close);
    QObject::connect(ui->btnHide, &QAbstractButton::clicked, window, &QWidget::showMinimized);
    QObject::connect(ui->btnStartGame, &QAbstractButton::clicked,
        [ui, timer, window] { enterGameDemo(ui, timer, window); });
    QObject::connect(ui->btnBatAuto, &QAbstractButton::clicked, [ui, window] {
        showToast(ui->btnBatAuto, window, QStringLiteral("DEMO · Auto luyện công đã sẵn sàng"));
    });
    QObject::connect(ui->btnOpenAutoPK, &QAbstractButton::clicked,
        [ui, window] { showToast(ui->btnOpenAutoPK, window, QStringLiteral("DEMO · Auto PK đã sẵn sàng")); });
    QObject::connect(
        ui->btnOpenConfigDlg, &QAbstractButton::clicked, [window] { showOptionsDialog(window); });
    QObject::connect(ui->webView, &QWebView::linkClicked, [ui, window] {
        showToast(ui->webView, window, QStringLiteral("Tin tức minh họa — không mở trình duyệt bên ngoài"));
    });
}
