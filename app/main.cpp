/*
 * Starts the launcher: settings that must come before the application object, then the font, then
 * the assembled window, shown with its pending events handled, and finally the self-check,
 * scheduled before the event loop runs.
 */
#include "app/glintegration.h"
#include "launcher/assembly.h"
#include "launcher/demowindow.h"
#include "review/selfcheck.h"
#include "ui_updater.h"

#include <QApplication>
#include <QFontDatabase>

int main(int argc, char *argv[])
{
    chooseNoGlIntegration();
    // Application attributes take effect only when set before the QApplication is constructed.
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    QApplication app(argc, argv);
    // Without the font the style sheets fall back to whatever "Tahoma" the system offers.
    QFontDatabase::addApplicationFont(QStringLiteral(":/data/Res/UI_QUARRYGATE/TAHOMABD.TTF"));

    DemoWindow w;
    Ui::Updater ui;
    assembleLauncher(&w, &ui);

    w.show();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    scheduleSelfCheck(&w, &ui, selfCheckModes(QCoreApplication::arguments()).timed);

    return app.exec();
}
