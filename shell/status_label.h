#pragma once

#include <QLabel>

namespace velmora {

/// A one-line label that never widens its window: a text too long for it is cut with an
/// ellipsis, and the whole text stays in its tooltip and in its accessible description, so
/// a screen reader reads all of it.
class StatusLabel : public QLabel {
public:
    explicit StatusLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_full; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    QString m_full;
};

} // namespace velmora
