#include "review/snapshot.h"

#include "launcher/demowindow.h"
#include "review/pngencoding.h"
#include "ui_updater.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <limits>

namespace {

QString snapshotName(qint64 number)
{
    return QStringLiteral("VELMORA_TESSALY_demo_ver_%1.png").arg(number);
}

} // namespace

QString saveNumberedSnapshot(const QPixmap &picture)
{
    // Encoded in memory first: the picture is whole before the file sees a byte, a write that
    // falls short (a full disk) is simply a short write, and a picture that cannot be encoded
    // takes no number at all.
    const QByteArray png = encodePng(picture.toImage());
    if (png.isEmpty())
        return QString();
    // Wider than the numbers: the loop ends after the last one, where an int would overflow.
    for (qint64 number = 1; number <= std::numeric_limits<int>::max(); ++number) {
        const QString name = snapshotName(number);
        if (QFileInfo::exists(name))
            continue;
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
                continue; // another process took this number between the test and the open
            return QString();
        }
        if (file.write(png) == png.size() && file.flush()) {
            file.close();
            return name;
        }
        QFile::remove(name); // no half-written picture under a number that looks taken
        return QString();
    }
    return QString();
}

void saveDemoSnapshot(DemoWindow *window, Ui::Updater *ui)
{
    ui->downloadProgress_Total->setValue(72);
    ui->downloadProgress_Current->setValue(36);
    ui->lblUpdateMsg1->setText(QStringLiteral("Đang tải gói cập nhật · 72%"));
    ui->lblUpdateMsg2->setText(QStringLiteral("Đang kiểm tra tập tin · 36%"));
    const QString saved = saveNumberedSnapshot(window->grab());
    QCoreApplication::exit(saved.isEmpty() ? 1 : 0);
}
