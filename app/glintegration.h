#pragma once

#include <QByteArray>

// Nothing in the launcher draws with OpenGL: the widgets and the web view paint in software. Left
// to itself, Qt's X11 plugin would still load the machine's GL driver at start-up, about 50 MiB
// and a tenth of a second for nothing, so no GL integration is used unless the environment has
// chosen one. Takes effect only before the application object exists.
inline void chooseNoGlIntegration()
{
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", QByteArrayLiteral("none"));
}
