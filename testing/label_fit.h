#pragma once

#include <QLabel>
#include <QRegion>
#include <QStringList>

#include <algorithm>

namespace velmora::test {

/// The area of a label that its siblings above it leave in view, in its own coordinates.
inline QRegion visiblePart(const QLabel *label)
{
    QRegion shown(label->rect());
    const QWidget *parent = label->parentWidget();
    if (!parent)
        return shown;
    const QObjectList &siblings = parent->children();
    for (qsizetype k = siblings.indexOf(label) + 1; k < siblings.size(); ++k) {
        const auto *above = qobject_cast<const QWidget *>(siblings[k]);
        if (above && above->isVisibleTo(parent) && !above->isWindow())
            shown -= QRegion(above->geometry().translated(-label->pos()));
    }
    return shown;
}

/// The labels of a window whose text runs out of the part of its box that shows.
inline QStringList clippedLabels(QWidget *window)
{
    QStringList clipped;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty())
            continue;
        const QRect area = label->contentsRect();
        const QFontMetrics metrics = label->fontMetrics();
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect lines = metrics.boundingRect(area, flags, label->text());
        // One line: its ink, where the line puts it (a line's box reaches below any ink, and
        // the box of a label is often just the height of its letters). More: the lines.
        QRect text = label->wordWrap() || label->text().contains('\n')
                         ? lines
                         : metrics.tightBoundingRect(label->text()).translated(lines.left(), lines.top() + metrics.ascent());
        text.setLeft(std::max(text.left(), area.left())); // a glyph's overhang to the left is the face's
        const QRegion shown = visiblePart(label);
        if (!area.contains(text) || shown.intersected(text) != QRegion(text))
            clipped << QStringLiteral("%1: \"%2\" needs %3x%4 at (%5,%6), %7 shows %8")
                           .arg(window->windowTitle(), label->text())
                           .arg(text.width())
                           .arg(text.height())
                           .arg(text.x())
                           .arg(text.y())
                           .arg(label->font().family())
                           .arg(QString::number(shown.boundingRect().width()) + "x"
                                + QString::number(shown.boundingRect().height()));
    }
    return clipped;
}

} // namespace velmora::test
