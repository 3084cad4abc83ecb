#pragma once

#include "program_windows.h"
#include "tracking_view.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class StatusLabel;

/// The main window: readouts, alert status boxes, Start Recording, End Recording, Exit,
/// the Setup command and the polling timer `m_pollTimer`.
class MainWindow : public QMainWindow, public PollingTimer {
    Q_OBJECT

public:
    explicit MainWindow(ProgramWindows &windows);
    ~MainWindow() override;

    /// The start-up sequence once the guider link is open (see `connectAtStartUp`).
    void load();

    void startRecording();
    void endRecording();
    void exitProgram();
    void openSetup();
    /// The Guider command: which guider the next start reads (refused while recording).
    void openGuider();
    void tick();

    /// The sample table is full: after this tick its samples are saved beside the journal and
    /// a new recording starts, so monitoring goes on.
    void recordingFull();
    /// What the link or the tick says about the guider; empty when all is well.
    void setLinkProblem(const QString &problem);
    /// The no-measurement alarm was raised, repeated, ended or cleared.
    void noDataAlarmChanged();

    void setPeriodMs(int periodMs) override { m_pollTimer.setInterval(periodMs); }

    QLineEdit *box(Box which) const { return m_boxes[size_t(which)]; }
    /// Both axes' rms together, √(rmsX² + rmsY²), "#.####".
    QLineEdit *totalRmsBox() const { return m_totalRms; }
    void setTotalRms(const std::string &text);
    QPushButton *startButton() const { return m_start; }
    QPushButton *endButton() const { return m_end; }
    QPushButton *exitButton() const { return m_exit; }
    QTimer &timer() { return m_pollTimer; }
    /// The text the status line shows: the alarm while it lasts, the guider's state, the link.
    QString linkStatusText() const;
    /// The whole status line: the link, then what became of the night's recordings.
    QString statusLineText() const;
    /// True while the status line shows the no-measurement alarm.
    bool statusShowsAlarm() const;
    /// True while the measurement readouts are marked as no longer changing (the alarm).
    bool readoutsMarkedStale() const;
    /// The status line itself (it may show that text shortened).
    const StatusLabel *linkStatusLine() const { return m_linkStatus; }
    /// The live page's address (or why it is not there) and its warnings, on the line below the
    /// status line; a long text takes more lines, and the window grows by them.
    void setLivePageText(const QString &text);
    const StatusLabel *livePageLine() const { return m_livePage; }

    /// True while a recording runs.
    bool recording() const { return m_pollTimer.isActive(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    QLineEdit *addReadout(Box which, const char *name, const char *caption, QRect label, QRect box, double pointSize);
    QLineEdit *makeReadout(const char *name, const char *caption, QRect label, QRect box, double pointSize,
                           bool statusCaption);
    void setRecordingButtons(bool recording);
    void refreshLinkStatus();
    void fitStatusArea();
    void resizeToWantedHeight(int tries);
    void rollOver();
    void markReadoutsStale(bool stale);
    /// What a saved file's numbers are: "X and Y in pixels", "RA and Dec in arcseconds".
    QString savedUnits() const;

    ProgramWindows &m_windows;
    Program &m_program;
    QTimer m_pollTimer;
    QTimer m_statusRefresh;
    std::array<QLineEdit *, BoxCount> m_boxes{};
    QLineEdit *m_totalRms = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_end = nullptr;
    QPushButton *m_exit = nullptr;
    QAction *m_setup = nullptr;
    QAction *m_guider = nullptr;
    StatusLabel *m_linkStatus = nullptr;
    StatusLabel *m_livePage = nullptr;
    /// What the status line was last made of: ticks come five times a second, and the line
    /// changes far less often.
    struct StatusSources {
        std::string link, watch, guider, linkName;
        QString linkProblem, journalProblem, note;
        bool recording = false, alarm = false, night = false;
        bool operator==(const StatusSources &) const = default;
    };
    std::optional<StatusSources> m_statusShown;
    QString m_linkProblem;
    QString m_recordingNote;  ///< where the night's samples went
    QStringList m_savedTonight; ///< files saved automatically since Start Recording
    bool m_tableFull = false;
    bool m_readoutsStale = false;
    bool m_exiting = false;
    int m_statusExtra = 0;  ///< pixels the window grew by for the status area's further lines
    int m_heightBeforeGrowing = 0; ///< the person's height, which those lines come on top of
    bool m_resizing = false;       ///< the resize to that height plus m_statusExtra is under way
};

} // namespace velmora
