#pragma once

#include <QString>
#include <QTextDocument>
#include <QWidget>

namespace velmora::test {

/// A tooltip as the person reads it: Qt shows a text that looks like markup as markup.
inline QString toolTipAsShown(const QWidget *w)
{
    const QString tip = w->toolTip();
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument shown;
    shown.setHtml(tip);
    return shown.toPlainText();
}

} // namespace velmora::test
