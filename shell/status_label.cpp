#include "status_label.h"

#include <QTextDocument>

namespace velmora {

StatusLabel::StatusLabel(QWidget *parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The line carries the guider's own words and file names: never markup.
    setTextFormat(Qt::PlainText);
}

void StatusLabel::setFullText(const QString &text)
{
    if (text == m_full)
        return;
    m_full = text;
    setAccessibleDescription(text);
    fit();
}

QSize StatusLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QSize StatusLabel::sizeHint() const { return {0, QLabel::sizeHint().height()}; }

void StatusLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void StatusLabel::fit()
{
    const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, contentsRect().width());
    if (shown != text())
        setText(shown);
    // A tooltip has no plain-text mode of its own: the text goes in escaped.
    setToolTip(shown == m_full ? QString() : Qt::convertFromPlainText(m_full, Qt::WhiteSpaceNormal));
}

} // namespace velmora
