/*
 * Audits every widget shown in the review window for text that renders badly: replacement
 * characters, mojibake and glyphs that no font could supply. auditVisibleTexts gathers the texts
 * of buttons, labels and the web view and passes each to auditTextGlyphs, which adds problems and
 * font families to the caller's containers. It then writes the findings and a verdict on the news
 * page into the member report, and grows the member controlsRegion by each visible control, so
 * both are shared with the rest of the review.
 */
#include "review/mojibake.h"
#include "review/orrerypreviewreview.h"

#include <QAbstractButton>
#include <QGlyphRun>
#include <QLabel>
#include <QProgressBar>
#include <QRawFont>
#include <QTextLayout>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

void OrreryPreviewReview::auditVisibleTexts()
{
    QJsonArray problems;
    QJsonArray visibleTexts;
    QSet<QString> families;
    bool newsSeen = false;
    bool newsClean = false;
    QString newsSnippet;

    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // isVisibleTo(window) also skips widgets under a hidden parent, judged relative to the
        // window rather than the screen.
        if (!widget->isVisibleTo(window))
            continue;

        QString text;
        const auto *button = qobject_cast<QAbstractButton *>(widget);
        const auto *label = qobject_cast<QLabel *>(widget);
        auto *webView = qobject_cast<QWebView *>(widget);
        if (button)
            text = button->text();
        if (label)
            text = label->text();
        if (webView) {
            newsSeen = true;
            text = webView->page()->mainFrame()->toPlainText();
            const QString trimmed = text.trimmed();
            // The news counts as clean only with at least 15 trimmed characters that do not look
            // like mojibake; with several web views, any clean one sets newsClean, while the
            // snippet is the last one's.
            if (trimmed.size() >= 15 && !looksMojibake(trimmed))
                newsClean = true;
            newsSnippet = trimmed.left(120);
        }

        if (!text.isEmpty()) {
            auditTextGlyphs(text, widget->font(), widget->objectName(), problems, families);
            visibleTexts.append(text);
        }

        // Controls are blanked out of the captures; a label counts only while it shows a text.
        const bool control = button || webView || qobject_cast<QProgressBar *>(widget)
            || (label && !label->text().isEmpty());
        if (control) {
            const QPoint topLeft = widget->mapTo(window, QPoint(0, 0));
            // Each control's rectangle grows by 8 pixels on every side: a 100×20 widget at (10,
            // 10) adds the rectangle (2, 2, 116, 36).
            controlsRegion
                += QRect(topLeft.x() - 8, topLeft.y() - 8, widget->width() + 16, widget->height() + 16);
        }
    }

    QJsonArray familyNames;
    for (const QString &family : qAsConst(families))
        familyNames.append(family);

    report.insert(QStringLiteral("font_missing"), problems);
    report.insert(QStringLiteral("font_families"), familyNames);
    report.insert(QStringLiteral("visible_texts"), visibleTexts);
    report.insert(QStringLiteral("font_ok"), problems.isEmpty());
    // No web view at all gives false, however the other texts fared.
    report.insert(QStringLiteral("news_ok"), newsSeen && newsClean);
    report.insert(QStringLiteral("news_snippet"), newsSnippet);
}

void OrreryPreviewReview::auditTextGlyphs(const QString &text, const QFont &font, const QString &name,
    QJsonArray &problems, QSet<QString> &families)
{
    if (text.trimmed().isEmpty())
        return;
    if (text.indexOf(QChar(0xFFFD)) >= 0)
        problems.append(name + QStringLiteral(": replacement character"));
    if (looksMojibake(text))
        problems.append(name + QStringLiteral(": mojibake encoding (") + text.left(60) + QLatin1Char(')'));

    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(10000.0);
    layout.endLayout();

    // Glyph index 0 is the font's "no glyph" box: no font, fallbacks included, had the character.
    const QList<QGlyphRun> runs = layout.glyphRuns();
    for (const QGlyphRun &run : runs) {
        families.insert(run.rawFont().familyName());
        if (run.glyphIndexes().contains(0))
            problems.append(name + QStringLiteral(": missing glyph"));
    }
}
