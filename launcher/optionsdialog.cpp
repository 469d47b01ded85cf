/*
 * Builds a modal dialog from widgets on the stack, lays them out top to bottom, styles it with one
 * sheet and blocks in exec until it closes; nothing reads the checkboxes' states.
 */
#include "launcher/optionsdialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void showOptionsDialog(QWidget *window)
{
    // Declared in this order so that the children leave the dialog before it goes.
    QDialog dialog(window, Qt::WindowFlags());
    dialog.setWindowTitle(QStringLiteral("Tùy chọn · Demo"));
    QVBoxLayout layout(&dialog);
    QLabel heading(QStringLiteral("THIẾT LẬP TRÌNH DIỄN"), nullptr, Qt::WindowFlags());
    layout.addWidget(&heading, 0, Qt::Alignment());
    QCheckBox interfaceSound(QStringLiteral("Âm thanh giao diện"), nullptr);
    interfaceSound.setChecked(true);
    layout.addWidget(&interfaceSound, 0, Qt::Alignment());
    QCheckBox autoStart(QStringLiteral("Tự động vào game sau cập nhật"), nullptr);
    layout.addWidget(&autoStart, 0, Qt::Alignment());
    QLabel note(
        QStringLiteral("Các tùy chọn chỉ minh họa, không ghi cấu hình game."), nullptr, Qt::WindowFlags());
    layout.addWidget(&note, 0, Qt::Alignment());
    QPushButton confirm(QStringLiteral("Đồng ý"), nullptr);
    layout.addWidget(&confirm, 0, Qt::Alignment());
    // Confirm ends exec with Accepted; closing the window rejects instead, and the result is not
    // used either way.
    QObject::connect(&confirm, &QAbstractButton::clicked, &dialog, &QDialog::accept);
    // Set on the dialog, the sheet reaches every child widget through its selectors.
    dialog.setStyleSheet(
        QStringLiteral("QDialog{background:#182426;} QLabel,QCheckBox{color:#ecdbb2;padding:8px;} "
                       "QPushButton{padding:10px;background:#b98c42;color:#181a16;}"));
    dialog.exec();
}
