#pragma once

#include "graph_windows.h"
#include "scale_entry.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

/// A graph scale dialog, "X Graph Change" or "Y Graph Change" ("RA Graph Change"... with RA
/// and Dec axes): width, height and starting point of one graph, each checked when the user
/// presses Enter in its box or leaves it; Re-Draw Graph applies them, Cancel puts back what
/// the dialog found when it loaded.
class ScaleDialog : public QWidget {
    Q_OBJECT

public:
    ScaleDialog(GraphWindows &windows, Graph graph);
    ~ScaleDialog() override;

    /// Load step: the boxes from the settings, the backups, the units label.
    void load();
    /// Runs a field check; `onFocusLoss` when the focus left the box (not Enter).
    void check(ScaleField field, bool onFocusLoss = false);
    /// Cancel: the backups back into the settings; the dialog comes back loaded and hidden.
    void cancel();
    /// Re-Draw Graph: the graph window anew at its remembered place, with the dialog's scale.
    void redraw();

    QLineEdit *box(ScaleField field) const;
    QLabel *units() const { return m_units; }
    QPushButton *redrawButton() const { return m_redraw; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    GraphScale &settings();
    /// The value of a box: its leading number.
    double value(ScaleField field) const;
    /// Fills a box with the plain number text of a value.
    void setBox(ScaleField field, double value);

private:
    // The X and Y dialogs take the boxes' values in their own order.
    void redrawX();
    void redrawY();

    GraphWindows &m_windows;
    Program &m_program;
    const Graph m_graph;
    QLineEdit *m_width, *m_height, *m_start;
    QLabel *m_units;
    QPushButton *m_redraw, *m_cancel;
    GraphScale m_backup; ///< the settings as the dialog found them when it loaded
    bool m_checking = false;
    bool m_cancelPress = false; ///< the press that moved the focus out of a rejected box
};

} // namespace velmora
