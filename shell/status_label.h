#pragma once

#include <QLabel>

namespace velmora {

/// A status label that never widens its window: a text too long for it is cut with an
/// ellipsis (when two lines are allowed, it first goes on two), and the whole text stays in
/// its tooltip and in its accessible description, so a screen reader reads all of it.
class StatusLabel : public QLabel {
public:
    explicit StatusLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_full; }
    /// Every word of the text is shown (on one line, or on two).
    bool fitsWhole() const;
    /// Whether a text too long for one line may take a second one.
    void setTwoLines(bool twoLines);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    QString wrapped() const;

    QString m_full;
    bool m_twoLines = false;
};

} // namespace velmora
