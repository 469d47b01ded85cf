#pragma once

#include <QByteArray>
#include <QString>

class QWebView;

// The user style sheet that lays the launcher's colours over any page of the news view.
QByteArray newsUserStyleSheet();

// Makes the news view transparent and gives it the launcher's user style sheet.
void styleNewsView(QWebView *view);

// The news page: three dated links with the scheme "demo:", which are never followed.
QString newsPageHtml();
