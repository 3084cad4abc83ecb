#pragma once

#include <QLabel>

namespace velmora {

/// A label of the status area that never widens its window: a text too long for one line goes
/// on as many lines as it may take (at blanks; a word too long for a line, such as an address,
/// wherever it must), and what still does not fit is cut with an ellipsis. Its whole text is
/// in its tooltip whenever it is not shown whole on one line, and it is what a screen reader
/// reads: the label's description under a name of its own, else its name.
class StatusLabel : public QLabel {
    Q_OBJECT

public:
    /// `accessibleName`: what a screen reader calls the line; none: it reads the text as the name.
    explicit StatusLabel(QWidget *parent = nullptr, const QString &accessibleName = {});

    void setFullText(const QString &text);
    const QString &fullText() const { return m_full; }
    /// Every word of the text is shown (on one line or on more).
    bool fitsWhole() const;
    /// How many lines a text too long for one may take; 0: as many as it needs.
    void setMaxLines(int lines);
    /// The height its lines beyond the first take: what the window grows by for them.
    int extraHeight() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    /// The text went on more lines, or on fewer.
    void lineCountChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    QString wrapped() const;

    QString m_full;
    int m_maxLines = 1;
    bool m_textIsName = false;
};

} // namespace velmora
