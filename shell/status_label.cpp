/*
 * Fits a status text into the label's width by breaking it into lines and cutting the last one
 * with an ellipsis. m_full keeps the whole text; what QLabel holds is the fitted form, rebuilt by
 * fit() after a change of text, line limit or size. Listeners of lineCountChanged can read
 * extraHeight() to make room.
 */
#include "status_label.h"

#include "line_breaks.h"

#include <QTextDocument>

#include <algorithm>

namespace velmora {

StatusLabel::StatusLabel(QWidget *parent, const QString &accessibleName)
    : QLabel(parent), m_textIsName(accessibleName.isEmpty())
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The line carries the guider's own words, host names and file names: never markup.
    setTextFormat(Qt::PlainText);
    setAccessibleName(accessibleName);
}

void StatusLabel::setFullText(const QString &text)
{
    if (text == m_full)
        return;
    m_full = text;
    if (m_textIsName)
        setAccessibleName(text);
    else
        setAccessibleDescription(text);
    fit();
}

void StatusLabel::setMaxLines(int lines)
{
    if (lines == m_maxLines)
        return;
    m_maxLines = lines;
    fit();
}

// Three shown lines hold two line breaks, so the result is two line spacings; one line gives 0.
int StatusLabel::extraHeight() const { return int(text().count('\n')) * fontMetrics().lineSpacing(); }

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
    const auto fits = [&](std::size_t begin, std::size_t end) {
        return metrics.horizontalAdvance(m_full.mid(qsizetype(begin), qsizetype(end - begin))) <= width;
    };
    QStringList lines;
    const std::u16string_view text(reinterpret_cast<const char16_t *>(m_full.utf16()), std::size_t(m_full.size()));
    // A limit of 0 or below is passed as 0, which means as many lines as needed.
    for (const LineSpan &line : breakLines(text, std::size_t(std::max(m_maxLines, 0)), fits))
        lines << m_full.mid(qsizetype(line.begin), qsizetype(line.end - line.begin));
    // Needs at least one line, so breakLines must return a span even for an empty text.
    lines.last() = metrics.elidedText(lines.last(), Qt::ElideRight, width);
    return lines.join('\n');
}

void StatusLabel::fit()
{
    const QString shown = wrapped();
    // Compared before setText, which replaces the old text that the count is taken from.
    const bool moreOrFewerLines = shown.count('\n') != text().count('\n');
    if (shown != text())
        setText(shown);
    // A tooltip has no plain-text mode of its own: the text goes in escaped.
    setToolTip(shown == m_full ? QString() : Qt::convertFromPlainText(m_full, Qt::WhiteSpaceNormal));
    if (moreOrFewerLines)
        emit lineCountChanged();
}

bool StatusLabel::fitsWhole() const
{
    // Lines break at blanks or inside a word, and nothing else changes.
    const auto ink = [](QString s) { return s.remove('\n').remove(' '); };
    // "no star found" shown as "no star" and "found" matches, while "no star…" does not: the
    // ellipsis and the lost letters differ.
    return ink(text()) == ink(m_full);
}

} // namespace velmora
