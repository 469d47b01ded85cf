/*
 * Gives the news view the launcher's look: a user style sheet of !important rules, loaded through
 * a base64 data URL, and a transparent palette base, so that any page shows over the window behind
 * it. The built-in page is plain HTML whose own colours the sheet overrides.
 */
#include "launcher/newsview.h"

#include <QPalette>
#include <QUrl>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

QByteArray newsUserStyleSheet()
{
    const QByteArray text = "#fff0d5";
    const QByteArray line = "#706055";
    // Every rule is !important so the user sheet beats the page's own styles: for example, the
    // page's #ffedce text is drawn in #fff0d5.
    return QByteArray("html,body{background:transparent!important;color:") + text
        + "!important;font:14px Georgia!important;} a{background:transparent!important;color:" + text
        + "!important;border-color:" + line
        + "!important;} a:hover{background:rgba(166,105,62,.18)!important;} small,.date{color:" + text
        + "!important;} li{border-color:" + line + "!important;}";
}

void styleNewsView(QWebView *view)
{
    QPalette palette = view->page()->palette();
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(Qt::transparent));
    view->page()->setPalette(palette);
    // The view no longer claims to paint every pixel of its area, so its transparent base shows
    // what lies beneath.
    view->setAttribute(Qt::WA_OpaquePaintEvent, false);

    // QtWebKit ignores a base64 data URL for the user style sheet unless it names a charset.
    const QByteArray url = "data:text/css;charset=utf-8;base64," + newsUserStyleSheet().toBase64();
    view->settings()->setUserStyleSheetUrl(QUrl::fromEncoded(url, QUrl::TolerantMode));
}

QString newsPageHtml()
{
    return QStringLiteral(
        "<html><head><meta charset='utf-8'><style>body{margin:0;background:transparent;color:#ffedce;"
        "font:14px Georgia}a{display:block;padding:12px 8px;border-bottom:1px solid #773521;color:#ffedce;"
        "text-decoration:none}a:hover{background:#651311}small{float:right;color:#ddba91}</style></head>"
        "<body><a href='demo:1'><small>18/11</small>Khai mở máy chủ Velmora</a><a href='demo:2'>"
        "<small>18/11</small>Sự kiện giang hồ · Quà tặng tân thủ</a><a href='demo:3'><small>18/11</small>"
        "Hướng dẫn tải và cài đặt game</a></body></html>");
}
