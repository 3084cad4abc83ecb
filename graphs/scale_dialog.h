#pragma once

#include "program.h"
#include "scale_entry.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

/// A graph scale dialog: width, height and starting point of one graph, each checked when
/// the user presses Enter in its box or leaves it; Re-Draw Graph applies them, Cancel puts
/// back what the dialog found when it loaded.
class ScaleDialog : public QWidget {
    Q_OBJECT

public:
    ScaleDialog(Program &program, Graph graph);
    ~ScaleDialog() override;

    /// Load step: the boxes from the settings, the backups, the units label.
    void Form_Load();
    /// Runs a field check; `onFocusLoss` when the focus left the box (not Enter).
    void check(ScaleField field, bool onFocusLoss = false);
    /// Cancel: the backups back into the settings; the dialog comes back loaded and hidden.
    void cancel_graph_Click();

    QLineEdit *box(ScaleField field) const;
    QLabel *units() const { return m_units; }
    QPushButton *redrawButton() const { return m_redraw; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    /// Re-Draw Graph; the X and Y dialogs do it in their own order.
    virtual void redrawGraph() = 0;

    GraphScale &settings();
    /// The value of a box: its leading number.
    double value(ScaleField field) const;
    /// Fills a box with the plain number text of a value.
    void setBox(ScaleField field, double value);

    Program &m_program;

private:
    const Graph m_graph;
    QLineEdit *m_width, *m_height, *m_start;
    QLabel *m_units;
    QPushButton *m_redraw, *m_cancel;
    GraphScale m_backup; ///< x_size_t, y_size_t, start_value_t (Y: x_size_y_t...)
    bool m_checking = false;
    bool m_cancelPress = false; ///< the press that moved the focus out of a rejected box
};

/// The X graph scale dialog, "X Graph Change".
class Form5 : public ScaleDialog {
    Q_OBJECT
public:
    explicit Form5(Program &program);

    void valid_x_size() { check(ScaleField::Width); }
    void valid_x_ht() { check(ScaleField::Height); }
    void valid_start_value() { check(ScaleField::Start); }
    void redraw_Click();

protected:
    void redrawGraph() override { redraw_Click(); }
};

/// The Y graph scale dialog, "Y Graph Change".
class Form6 : public ScaleDialog {
    Q_OBJECT
public:
    explicit Form6(Program &program);

    void valid_x_size_y_new() { check(ScaleField::Width); }
    void valid_x_ht_y() { check(ScaleField::Height); }
    void valid_start_value_y_new() { check(ScaleField::Start); }
    void redraw_y_Click();

protected:
    void redrawGraph() override { redraw_y_Click(); }
};

} // namespace velmora
