// The demo options dialog: what it shows, how it closes, and that it keeps nothing.

#include "launcher/assembly.h"
#include "launcher/demowindow.h"
#include "ui_updater.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>

// Runs every test against one launcher window, opening the options dialog through its own button
// each time.
class OptionsDialogTest : public QObject
{
    Q_OBJECT

    DemoWindow *window = nullptr;
    // Filled in by assembleLauncher; the tests reach the options button and the window's progress
    // widgets through it.
    Ui::Updater ui;

    // Clicks the options button and runs `inspect` on the open dialog; returns once it closed.
    void withOpenDialog(const std::function<void(QDialog *)> &inspect)
    {
        bool inspected = false;
        // The click does not return while the modal dialog runs its own event loop. The inspection
        // is therefore queued first and runs from inside that loop. With the window as its
        // context, the queued call is dropped if the window is gone.
        QTimer::singleShot(0, window, [&] {
            // The active modal widget is the usual way to find the dialog, but it may still be
            // unset right after opening.
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                // Without a window manager the dialog may not be active yet.
                const auto dialogs = window->findChildren<QDialog *>();
                dialog = dialogs.isEmpty() ? nullptr : dialogs.constFirst();
            }
            // A failing QVERIFY only returns from this lambda; with no dialog there is nothing to
            // close.
            QVERIFY(dialog);
            // A failed check returns early: the dialog closes all the same, or the click would
            // never return.
            const auto closeAnyway = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            // Set before the inspection runs, so that a failing inspection still shows the dialog
            // was reached.
            inspected = true;
            inspect(dialog);
        });
        ui.btnOpenConfigDlg->click();
        QVERIFY(inspected);
        // No QDialog child remains once the click has returned, so every opening builds the dialog
        // anew.
        QVERIFY(window->findChildren<QDialog *>().isEmpty()); // gone once the click returns
    }

    // Lists the layout's top-level items in order. An item that is a spacer or a nested layout
    // gives a null entry, so the fixed indices used by the tests count those too.
    static QList<QWidget *> widgetsInOrder(QDialog *dialog)
    {
        QList<QWidget *> widgets;
        for (int i = 0; i < dialog->layout()->count(); ++i)
            widgets.append(dialog->layout()->itemAt(i)->widget());
        return widgets;
    }

private Q_SLOTS:
    void initTestCase()
    {
        window = new DemoWindow;
        assembleLauncher(window, &ui);
        // Away from the middle of the screen, where a dialog without a parent would open.
        window->move(20, 30);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanupTestCase() { delete window; }

    void contents()
    {
        withOpenDialog([](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Tùy chọn · Demo"));
            QVERIFY(dialog->isModal());
            QCOMPARE(dialog->styleSheet(),
                QStringLiteral("QDialog{background:#182426;} QLabel,QCheckBox{color:#ecdbb2;padding:8px;} "
                               "QPushButton{padding:10px;background:#b98c42;color:#181a16;}"));
            const QList<QWidget *> widgets = widgetsInOrder(dialog);
            // Exactly five items: title label, two check boxes, note label and confirm button, in
            // that order.
            QCOMPARE(widgets.size(), 5);
            QCOMPARE(qobject_cast<QLabel *>(widgets[0])->text(), QStringLiteral("THIẾT LẬP TRÌNH DIỄN"));
            QCOMPARE(qobject_cast<QCheckBox *>(widgets[1])->text(), QStringLiteral("Âm thanh giao diện"));
            QCOMPARE(qobject_cast<QCheckBox *>(widgets[2])->text(),
                QStringLiteral("Tự động vào game sau cập nhật"));
            QCOMPARE(qobject_cast<QLabel *>(widgets[3])->text(),
                QStringLiteral("Các tùy chọn chỉ minh họa, không ghi cấu hình game."));
            QCOMPARE(qobject_cast<QPushButton *>(widgets[4])->text(), QStringLiteral("Đồng ý"));
            // Every widget must be a direct child of the dialog, carry no tooltip and set no
            // cursor of its own.
            for (QWidget *widget : widgets) {
                QCOMPARE(widget->parentWidget(), dialog);
                QVERIFY(widget->toolTip().isEmpty());
                QVERIFY(!widget->testAttribute(Qt::WA_SetCursor));
            }
            dialog->accept();
        });
    }

    void belongsToTheWindow()
    {
        // Modal over the launcher, opened over it, and without a task-bar entry of its own.
        withOpenDialog([this](QDialog *dialog) {
            QCOMPARE(dialog->parentWidget(), window);
            QCOMPARE(dialog->windowType(), Qt::Dialog);
            QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
            QVERIFY(dialog->windowHandle());
            QCOMPARE(dialog->windowHandle()->transientParent(), window->windowHandle());
            QCOMPARE(dialog->windowHandle()->modality(), Qt::ApplicationModal);
            // Over the window, where Qt places any dialog of that size with the window as its
            // parent (centred, less the frame that Qt assumes without a window manager).
            QDialog reference(window);
            reference.resize(dialog->size());
            reference.show();
            const QRect expected = reference.geometry();
            reference.hide();
            const QRect opened = dialog->geometry();
            QVERIFY(window->geometry().contains(opened));
            // Allows 2 px in all between the two top-left corners.
            QVERIFY2((opened.topLeft() - expected.topLeft()).manhattanLength() <= 2,
                qPrintable(QStringLiteral("dialog at (%1, %2), expected at (%3, %4)")
                               .arg(opened.x())
                               .arg(opened.y())
                               .arg(expected.x())
                               .arg(expected.y())));
            dialog->accept();
        });
    }

    // Each row closes the dialog a different way: the confirm button, Escape, or a plain close.
    void closingKeepsNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("confirm button") << QStringLiteral("confirm");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("close") << QStringLiteral("close");
    }

    void closingKeepsNothing()
    {
        QFETCH(QString, how);
        const QString title = window->windowTitle();
        withOpenDialog([how](QDialog *dialog) {
            const QList<QWidget *> widgets = widgetsInOrder(dialog);
            auto *sound = qobject_cast<QCheckBox *>(widgets[1]);
            auto *autoStart = qobject_cast<QCheckBox *>(widgets[2]);
            // Sound starts checked and auto-start unchecked, so one click each turns sound off and
            // auto-start on.
            sound->click();
            autoStart->click();
            QVERIFY(!sound->isChecked());
            QVERIFY(autoStart->isChecked());
            if (how == QLatin1String("confirm"))
                qobject_cast<QPushButton *>(widgets[4])->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
        });
        // Neither the window title nor the chosen 1024 resolution may change, however the dialog
        // was closed.
        QCOMPARE(window->windowTitle(), title);
        QVERIFY(ui.rbtnResolution1024->isChecked());
        // The next opening starts from the same states.
        withOpenDialog([](QDialog *dialog) {
            const QList<QWidget *> widgets = widgetsInOrder(dialog);
            // The defaults are back, because the dialog keeps none of the states changed during
            // the last opening.
            QVERIFY(qobject_cast<QCheckBox *>(widgets[1])->isChecked());
            QVERIFY(!qobject_cast<QCheckBox *>(widgets[2])->isChecked());
            dialog->reject();
        });
    }

    void windowGoesOnBehindTheDialog()
    {
        withOpenDialog([this](QDialog *dialog) {
            // Takes a snapshot of both progress values and the update message.
            const QString before = QString::number(ui.downloadProgress_Total->value())
                + ui.lblUpdateMsg1->text() + QString::number(ui.downloadProgress_Current->value());
            // Polls until the snapshot changes, which shows the launcher's progress keeps updating
            // behind the modal dialog.
            QTRY_VERIFY(QString::number(ui.downloadProgress_Total->value()) + ui.lblUpdateMsg1->text()
                    + QString::number(ui.downloadProgress_Current->value())
                != before);
            dialog->accept();
        });
    }
};

// QTEST_MAIN creates the QApplication that the launcher window and its dialog need.
QTEST_MAIN(OptionsDialogTest)
#include "tst_optionsdialog.moc"
