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

void StatusLabel::setTwoLines(bool twoLines)
{
    if (twoLines == m_twoLines)
        return;
    m_twoLines = twoLines;
    fit();
}

QSize StatusLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QSize StatusLabel::sizeHint() const { return {0, QLabel::sizeHint().height()}; }

void StatusLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

QString StatusLabel::wrapped() const
{
    const QFontMetrics metrics = fontMetrics();
    const int width = contentsRect().width();
    if (metrics.horizontalAdvance(m_full) <= width)
        return m_full;
    if (!m_twoLines)
        return metrics.elidedText(m_full, Qt::ElideRight, width);
    // The break is the last blank before which the first line still fits.
    for (qsizetype blank = m_full.lastIndexOf(' '); blank > 0; blank = m_full.lastIndexOf(' ', blank - 1)) {
        const QString first = m_full.left(blank);
        if (metrics.horizontalAdvance(first) <= width)
            return first + '\n' + metrics.elidedText(m_full.mid(blank + 1), Qt::ElideRight, width);
    }
    return metrics.elidedText(m_full, Qt::ElideRight, width);
}

void StatusLabel::fit()
{
    const QString shown = wrapped();
    if (shown != text())
        setText(shown);
    // A tooltip has no plain-text mode of its own: the text goes in escaped.
    setToolTip(fitsWhole() ? QString() : Qt::convertFromPlainText(m_full, Qt::WhiteSpaceNormal));
}

bool StatusLabel::fitsWhole() const
{
    QString shown = text();
    return shown.replace('\n', ' ') == m_full;
}

} // namespace velmora
