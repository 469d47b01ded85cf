/*
 * Simulates an update in the launcher's panel: each tick turns a counter within the 330-step cycle
 * into bar values and two status lines, the toggle pauses or resumes the 90 ms timers, and
 * entering the game stops the cycle.
 */
#include "launcher/demoprogress.h"

#include "launcher/toast.h"
#include "ui_updater.h"

#include <QStringList>
#include <QTimer>

void tickDemoProgress(Ui::Updater *ui, int *counter)
{
    const int step = *counter % DemoProgress::cycleLength;
    // The total climbs half a percent per step and holds at 100 from step 200: step 57 gives 28,
    // and step 250 gives 100.
    const int total = qMin(step / 2, 100);
    ui->downloadProgress_Total->setValue(total);
    // Until the total reaches 100, the current bar jumps by 7 modulo 101: step 20 shows 140 % 101
    // = 39.
    ui->downloadProgress_Current->setValue(total == 100 ? 100 : (step * 7) % 101);
    ui->btnStartGame->setEnabled(true);

    if (step < 20) {
        ui->lblUpdateMsg1->setText(QStringLiteral("Đang kết nối máy chủ cập nhật…"));
        ui->lblUpdateMsg2->setText(QStringLiteral("Đang kiểm tra phiên bản client"));
    } else if (step < 200) {
        const QStringList files { QStringLiteral("data/world.pak"), QStringLiteral("data/skills.pak"),
            QStringLiteral("ui/interface.pak"), QStringLiteral("sound/battle.pak") };
        // Each file stays for 45 steps: steps 45–89 show skills.pak, and steps 180–199 wrap back
        // to world.pak.
        const QString &name = files.at((step / 45) % files.size());
        // The speed runs from 8.4 to 11.5 every 32 steps: step 40 gives 9.2.
        const double speed = (step % 32) / 10.0 + 8.4;
        ui->lblUpdateMsg1->setText(QStringLiteral("Đang tải: %1").arg(name));
        // QString::arg formats numbers with the C locale's digits and point.
        ui->lblUpdateMsg2->setText(
            QStringLiteral("%1%  ·  %2 MB/s  ·  DEMO").arg(total).arg(speed, 0, 'f', 1));
    } else if (step < 225) {
        ui->lblUpdateMsg1->setText(QStringLiteral("Đang kiểm tra dữ liệu…"));
        ui->lblUpdateMsg2->setText(QStringLiteral("Xác minh tập tin hoàn tất"));
    } else {
        ui->lblUpdateMsg1->setText(QStringLiteral("Cập nhật hoàn tất · Sẵn sàng vào game"));
        ui->lblUpdateMsg2->setText(QStringLiteral("Bản trình diễn · Kéo nền để di chuyển"));
    }

    // Only the step is ever shown, so keeping the counter within one cycle shows the same
    // sequence and can never overflow, however long the launcher stays open.
    *counter = step + 1;
}

void toggleDemoTimers(Ui::Updater *ui, QWidget *window)
{
    const auto timers = window->findChildren<QTimer *>();
    for (QTimer *timer : timers) {
        // Timers are picked by interval alone, so every 90 ms timer of the window is toggled, and
        // the button text follows the last one.
        if (timer->interval() != DemoProgress::tickInterval)
            continue;
        if (timer->isActive()) {
            timer->stop();
            ui->btnStartStop->setText(DemoProgress::pausedButtonText());
        } else {
            timer->start();
            ui->btnStartStop->setText(DemoProgress::runningButtonText());
        }
    }
}

void enterGameDemo(Ui::Updater *ui, QTimer *timer, QWidget *window)
{
    timer->stop();
    ui->lblUpdateMsg1->setText(QStringLiteral("Chào mừng anh hùng bước vào giang hồ!"));
    ui->lblUpdateMsg2->setText(QStringLiteral("DEMO · Không khởi chạy game thật"));
    showToast(ui->btnStartGame, window, QStringLiteral("Trình diễn vào game — nhấn CẬP NHẬT để chạy lại"));
}
