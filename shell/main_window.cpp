#include "main_window.h"

#include "graph_windows.h"
#include "guider_dialog.h"
#include "startup_prompt.h"
#include "night_vision.h"
#include "recovery_prompt.h"
#include "save_prompt.h"
#include "setup_dialog_api.h"
#include "status_label.h"
#include "tracking_data_file.h"
#include "twips.h"
#include "window_places.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr const char *Caption = "Velmora - Version " VELMORA_VERSION;

} // namespace

MainWindow::MainWindow(ProgramWindows &windows) : m_windows(windows), m_program(windows.program)
{
    setObjectName("Form1");
    setWindowTitle(Caption);
    buildControls();

    m_pollTimer.setInterval(1000);
    connect(&m_pollTimer, &QTimer::timeout, this, &MainWindow::tick);
    m_statusRefresh.setInterval(1000);
    connect(&m_statusRefresh, &QTimer::timeout, this, &MainWindow::refreshLinkStatus);
    // PHD2 answers its pixel scale whenever it likes; Setup shows it from then on.
    connect(&m_statusRefresh, &QTimer::timeout, this, [this] { followGuiderPixelScale(m_windows.setup); });
    m_statusRefresh.start();
    connect(&m_program.nightVision, &NightVision::switched, this, &MainWindow::refreshLinkStatus);
    m_program.pollingTimer = this;
}

MainWindow::~MainWindow()
{
    if (m_program.pollingTimer == this)
        m_program.pollingTimer = nullptr;
}

QLineEdit *MainWindow::addReadout(Box which, const char *name, const char *caption, QRect labelRect, QRect boxRect, double pointSize)
{
    QLineEdit *box = makeReadout(name, caption, labelRect, boxRect, pointSize, which == Box::RmsAlert || which == Box::StepAlert);
    m_boxes[size_t(which)] = box;
    return box;
}

QLineEdit *MainWindow::makeReadout(const char *name, const char *caption, QRect labelRect, QRect boxRect, double pointSize,
                                   bool statusCaption)
{
    QWidget *client = centralWidget();
    auto *label = new QLabel(caption, client);
    // A caption reaching under its box ends where the box begins: the box covers that part
    // anyway, and a new number then repaints the box alone, not the caption beneath it.
    if (labelRect.intersects(boxRect) && labelRect.left() < boxRect.left())
        labelRect.setRight(boxRect.left() - 1);
    label->setGeometry(labelRect);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Its text in the part of its place that the box beside it leaves in view.
    const QSize room(std::min(labelRect.width(), boxRect.left() > labelRect.left() ? boxRect.left() - labelRect.left()
                                                                                   : labelRect.width()),
                     labelRect.height());
    label->setFont(fittedFont(sansSerif(statusCaption ? 9.6 : pointSize, pointSize == 12),
                              QString::fromLatin1(caption), room));
    auto *box = new QLineEdit(client);
    box->setObjectName(name);
    box->setGeometry(boxRect);
    box->setFont(sansSerif(pointSize, true));
    box->setAccessibleName(QString(caption).remove(':'));
    label->setBuddy(box);
    return box;
}

void MainWindow::buildControls()
{
    auto *client = new QWidget(this);
    client->setFixedSize(twipsToPixels(7428), twipsToPixels(4788));
    setCentralWidget(client);

    const struct {
        Box box;
        const char *name; // the box's name in the window's own description
        const char *caption; // a box that names an axis takes its label from the axes' names
        QRect label, field;
    } readouts[] = {
        {Box::XError, "Text2", nullptr, twipsRect(120, 360, 1572, 252), twipsRect(1450, 240, 1500, 396)},
        {Box::YError, "Text3", nullptr, twipsRect(120, 900, 1452, 252), twipsRect(1450, 840, 1500, 396)},
        {Box::Temperature, "Text4", "Temp (C)", twipsRect(120, 1500, 1452, 300), twipsRect(1450, 1440, 1500, 396)},
        {Box::XPeakPlus, "Text8", nullptr, twipsRect(3150, 240, 1050, 300), twipsRect(4300, 120, 900, 396)},
        {Box::XPeakMinus, "Text9", nullptr, twipsRect(3150, 600, 1050, 300), twipsRect(4300, 480, 900, 396)},
        {Box::XStepPlus, "Text10", nullptr, twipsRect(3150, 960, 1050, 300), twipsRect(4300, 840, 900, 396)},
        {Box::XStepMinus, "Text11", nullptr, twipsRect(3150, 1320, 1050, 300), twipsRect(4300, 1200, 900, 396)},
        {Box::YPeakPlus, "Text12", nullptr, twipsRect(3150, 1800, 1035, 300), twipsRect(4300, 1680, 900, 396)},
        {Box::YPeakMinus, "Text13", nullptr, twipsRect(3150, 2160, 1035, 300), twipsRect(4300, 2040, 900, 396)},
        {Box::YStepPlus, "Text14", nullptr, twipsRect(3150, 2520, 1035, 300), twipsRect(4300, 2400, 900, 396)},
        {Box::YStepMinus, "Text15", nullptr, twipsRect(3150, 2880, 1035, 300), twipsRect(4300, 2760, 900, 396)},
        {Box::XPeakToPeak, "Text16", nullptr, twipsRect(5350, 240, 1755, 255), twipsRect(6400, 120, 900, 396)},
        {Box::XRms, "avgx", nullptr, twipsRect(5350, 720, 1635, 375), twipsRect(6400, 600, 900, 396)},
        {Box::YPeakToPeak, "Text17", nullptr, twipsRect(5350, 1800, 1755, 255), twipsRect(6400, 1680, 900, 396)},
        {Box::YRms, "avgy", nullptr, twipsRect(5350, 2280, 1755, 375), twipsRect(6400, 2160, 900, 396)},
    };
    const AxisNames &names = m_program.engine.axisNames();
    for (const auto &r : readouts)
        addReadout(r.box, r.name, names.label(r.box) ? names.label(r.box) : r.caption, r.label, r.field, 12);
    // Both axes' rms together, below the column of rms, in room the window leaves free.
    m_totalRms = makeReadout("avgtotal", "Total rms", twipsRect(5350, 2760, 1035, 375), twipsRect(6400, 2640, 900, 396), 12,
                             false);

    // The status boxes stand below their labels, in navy.
    for (auto [box, name, caption, label, field] :
         {std::tuple{Box::RmsAlert, "rmstext", "rms Alert Status:", twipsRect(120, 2160, 2292, 252), twipsRect(120, 2520, 2800, 444)},
          std::tuple{Box::StepAlert, "step_size", "Step Size Alert Status:", twipsRect(120, 3000, 2292, 252),
                     twipsRect(120, 3288, 2800, 444)}}) {
        QLineEdit *status = addReadout(box, name, caption, label, field, 13.8);
        QPalette palette = status->palette();
        palette.setColor(QPalette::Text, QColor(0, 0, 128));
        status->setPalette(palette);
    }

    const auto addButton = [client](const char *caption, QRect rect, const QFont &font) {
        auto *button = new QPushButton(caption, client);
        button->setGeometry(rect);
        button->setFont(font);
        button->setAccessibleName(caption);
        return button;
    };
    m_start = addButton("Start Recording", twipsRect(480, 3840, 2295, 735), sansSerif(13.8, false));
    m_end = addButton("End Recording", twipsRect(3240, 3840, 2295, 735), sansSerif(13.8, false));
    m_exit = addButton("Exit", twipsRect(6240, 3840, 1095, 735), designFont("Century Gothic", 14.4, true));
    connect(m_start, &QPushButton::clicked, this, &MainWindow::startRecording);
    connect(m_end, &QPushButton::clicked, this, &MainWindow::endRecording);
    connect(m_exit, &QPushButton::clicked, this, &MainWindow::exitProgram);

    m_setup = menuBar()->addAction("Setup");
    connect(m_setup, &QAction::triggered, this, &MainWindow::openSetup);
    m_guider = menuBar()->addAction("Guider");
    m_guider->setObjectName("mnuGuider");
    connect(m_guider, &QAction::triggered, this, &MainWindow::openGuider);

    // The guider link's state, below the controls so they never move; the live page's address
    // on a line of its own below it, so the status line keeps the window's whole width.
    auto *statusArea = new QWidget(this);
    auto *statusLines = new QVBoxLayout(statusArea);
    statusLines->setContentsMargins(0, 0, 0, 0);
    statusLines->setSpacing(0);
    m_linkStatus = new StatusLabel(statusArea, "Guider link status"); // its text is the description
    statusLines->addWidget(m_linkStatus);
    // No name of its own: its text ("Live page: http://...") is what a screen reader reads. Its
    // warnings are read in full: it takes as many lines as its text needs.
    m_livePage = new StatusLabel(statusArea);
    m_livePage->setMaxLines(0);
    m_livePage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_livePage->hide();
    statusLines->addWidget(m_livePage);
    // Once the layout pass that broke a line's text is over.
    for (StatusLabel *line : {m_linkStatus, m_livePage})
        connect(line, &StatusLabel::lineCountChanged, this, &MainWindow::fitStatusArea, Qt::QueuedConnection);
    statusBar()->addWidget(statusArea, 1);
    statusBar()->setSizeGripEnabled(false);

    // The client area below the menu bar stands at a fixed place on the screen (the frame
    // and the menu bar go above it, as a window manager would draw them).
    const QPoint clientTopLeft(twipsToPixels(6060), twipsToPixels(3132) - menuBar()->sizeHint().height());
    setGeometry(QRect(clientTopLeft, sizeHint()));
}

void MainWindow::load()
{
    m_program.engine.startUpInitialise();
    m_pollTimer.setInterval(200);
    m_program.graphs.x = GraphScale{};
    m_program.graphs.y = GraphScale{};
    setRecordingButtons(false);
    refreshLinkStatus();
    // Decoding the icon loads the image readers: not before the start-up prompt is up.
    setWindowIcon(QIcon(programPath(m_program.services.folders.data, "velmora.png")));
    offerLeftRecordings(m_program, this);
}

void MainWindow::setRecordingButtons(bool recording)
{
    m_start->setEnabled(!recording);
    m_end->setEnabled(recording);
}

void MainWindow::startRecording()
{
    m_savedTonight.clear();
    m_recordingNote.clear();
    m_program.engine.startRecording();
    openGraphsForRecording(m_windows.graphs);
    m_pollTimer.start();
    setRecordingButtons(true);
}

void MainWindow::endRecording()
{
    setRecordingButtons(false);
    m_pollTimer.stop();
    if (!m_savedTonight.isEmpty()) {
        m_recordingNote = QString("Saved automatically in %1 (%2): %3")
                              .arg(m_program.recordingFiles->folder(), savedUnits(), m_savedTonight.join(", "));
        refreshLinkStatus();
    }
    // While the samples are still counted. The file holds bare numbers: the status line says
    // what they are.
    const QString savedTo = showSavePrompt(m_windows);
    if (!savedTo.isEmpty()) {
        const QString saved = QString("Saved to %1 (%2)").arg(savedTo, savedUnits());
        m_recordingNote = m_recordingNote.isEmpty() ? saved : m_recordingNote + "  ·  " + saved;
        refreshLinkStatus();
    }
    // The X graph's redraw at its remembered size still shows this recording's samples.
    reapplyRememberedXSize(m_windows.graphs);
    m_program.engine.endRecording();
    rememberGraphsAfterRecording(m_windows.graphs);
}

void MainWindow::tick()
{
    m_program.engine.tick();
    if (m_tableFull)
        rollOver();
    refreshLinkStatus();
}

void MainWindow::recordingFull()
{
    // Called within the tick: the table is emptied once the tick has finished.
    m_tableFull = true;
}

void MainWindow::rollOver()
{
    m_tableFull = false;
    RecordingFiles *files = m_program.recordingFiles; // always there: VelmoraApp makes MainWindow
    // Saved like End Recording's YES would, but to a file of its own beside the journal; then a
    // new recording starts as Start Recording would, while the timer goes on.
    TrackingEngine &engine = m_program.engine;
    const int samples = engine.sampleCount();
    const QString journal = files->journalPath();
    const RecordingFiles::Saved saved =
        files->saveBeside(QByteArray::fromStdString(trackingDataText(engine.sampleTable(), samples)));
    if (saved.problem.isEmpty()) {
        engine.samplesSaved();
        m_savedTonight << QFileInfo(saved.path).fileName();
        m_recordingNote =
            QString("%1 samples saved to %2 (%3); a new recording goes on.").arg(samples).arg(saved.path, savedUnits());
    } else {
        m_recordingNote = QString("The full recording could not be saved to %1 (%2); its samples stay in %3 and are "
                                  "offered at the next start. A new recording goes on.")
                              .arg(saved.path.isEmpty() ? files->folder() : saved.path, saved.problem, journal);
    }
    rememberGraphsAfterRecording(m_windows.graphs);
    engine.rollOverRecording();
    openGraphsForRecording(m_windows.graphs);
}

void MainWindow::openSetup() { openSetupDialog(m_windows.setup); }

void MainWindow::openGuider() { openGuiderDialog(m_windows, this, recording()); }

void MainWindow::exitProgram()
{
    if (m_exiting)
        return;
    m_exiting = true;
    // A recording with samples is ended first, so the save prompt offers them.
    if (recording() && m_program.engine.sampleCount() >= 1)
        endRecording();
    m_pollTimer.stop();
    m_windows.closeAll();
    QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing through the frame is Exit: no hidden window keeps the program alive.
    if (!m_exiting) {
        event->ignore();
        QTimer::singleShot(0, this, &MainWindow::exitProgram);
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::setLinkProblem(const QString &problem)
{
    m_linkProblem = problem;
    refreshLinkStatus();
}

bool MainWindow::statusShowsAlarm() const { return recording() && m_program.engine.noDataAlarm().active(); }

void MainWindow::noDataAlarmChanged() { refreshLinkStatus(); }

QString MainWindow::linkStatusText() const
{
    // The link's own words carry more (a countdown, a reason) than a failed read does.
    QString link = QString::fromStdString(m_program.link.statusText());
    if (link.isEmpty())
        link = m_linkProblem;
    // The alarm first, with the guider's state in its own words; then the link's trouble.
    QStringList parts;
    const TrackingEngine &engine = m_program.engine;
    if (recording())
        parts << QString::fromStdString(engine.watchText());
    if (!statusShowsAlarm())
        parts << QString::fromStdString(engine.guiderStateLine());
    parts << link;
    parts.removeAll(QString());
    if (parts.isEmpty())
        return QString("Guider: %1").arg(QString::fromStdString(m_program.link.describe()));
    return parts.join("; ");
}

QString MainWindow::savedUnits() const
{
    const TrackingEngine &engine = m_program.engine;
    return QString::fromStdString(engine.axisNames().unitNote(engine.settings().pixel_scale.number() != 0));
}

QString MainWindow::statusLineText() const
{
    QStringList parts{linkStatusText()};
    if (!m_windows.guider.axesNote.empty())
        parts << QString::fromStdString(m_windows.guider.axesNote);
    if (!m_program.recordingFiles->problem().isEmpty())
        parts << m_program.recordingFiles->problem();
    if (!m_recordingNote.isEmpty())
        parts << m_recordingNote;
    return parts.join("  ·  ");
}

void MainWindow::refreshLinkStatus()
{
    const TrackingEngine &engine = m_program.engine;
    StatusSources now{m_program.link.statusText(),
                      recording() ? engine.watchText() : std::string(),
                      engine.guiderStateLine(),
                      m_program.link.describe(),
                      m_linkProblem,
                      m_program.recordingFiles->problem(),
                      m_recordingNote,
                      recording(),
                      statusShowsAlarm(),
                      m_program.nightVision.isOn()};
    if (m_statusShown == now)
        return;
    m_statusShown = std::move(now);
    // The alarm's words are read from across the room: they may take a second line.
    m_linkStatus->setMaxLines(statusShowsAlarm() ? 2 : 1);
    m_linkStatus->setFullText(statusLineText());
    // A plain, visible warning while no measurement comes; red only in night vision.
    const bool alarm = statusShowsAlarm();
    const QString look = !alarm                          ? QString()
                         : m_program.nightVision.isOn() ? nightWarningStyleSheet()
                                                        : QStringLiteral("QLabel { color: white; background: #b00000; "
                                                                         "font-weight: bold; padding: 0px 4px; }");
    if (m_linkStatus->styleSheet() != look)
        m_linkStatus->setStyleSheet(look);
    // Seen from across the room: the graphs show it too, and the numbers that stopped
    // changing look stale while keeping their texts.
    showGraphAlarm(m_windows.graphs, alarm ? QString::fromStdString(engine.watchText()) : QString());
    markReadoutsStale(alarm);
}

bool MainWindow::readoutsMarkedStale() const { return m_readoutsStale; }

void MainWindow::markReadoutsStale(bool stale)
{
    if (stale == m_readoutsStale)
        return;
    m_readoutsStale = stale;
    QList<QLineEdit *> measured{m_totalRms};
    for (std::size_t k = 0; k < BoxCount; ++k) {
        const Box which = Box(k);
        // The temperature is read at every tick, and the alert boxes say what they say.
        if (which != Box::Temperature && which != Box::RmsAlert && which != Box::StepAlert)
            measured << m_boxes[k];
    }
    for (QLineEdit *readout : measured) {
        // By day grey on a pale red; night vision's style sheet has its own rule for it. An
        // empty palette gives the box back to the application's, day or night.
        QPalette palette;
        if (stale) {
            palette = readout->palette();
            palette.setColor(QPalette::Text, QColor(128, 128, 128));
            palette.setColor(QPalette::Base, QColor(255, 228, 228));
        }
        readout->setPalette(palette);
        readout->setProperty("stale", stale);
        readout->setAccessibleDescription(stale ? QStringLiteral("stale: no new measurement") : QString());
        readout->style()->unpolish(readout);
        readout->style()->polish(readout);
        readout->update();
    }
}

void MainWindow::setTotalRms(const std::string &text)
{
    // As the other readouts: a text only when it changed, or when the person typed over it.
    const QString shown = QString::fromStdString(text);
    if (shown != m_totalRms->text() || m_totalRms->isModified())
        m_totalRms->setText(shown);
}

void MainWindow::fitStatusArea()
{
    // The window grows by the lines the status line and the live page's line take beyond their
    // first, and gives the room back after; the controls above never move.
    const int extra = m_linkStatus->extraHeight() + m_livePage->extraHeight();
    const int change = extra - m_statusExtra;
    if (change == 0)
        return;
    if (m_statusExtra == 0 && !m_resizing) // the person's height; still it while room goes back
        m_heightBeforeGrowing = height();
    m_statusExtra = extra;
    // Aimed at from the person's height, and kept as that height, whatever height the window
    // system made of an earlier step (Wine's may differ by a pixel).
    WindowPlaces::setHeightBeforeGrowing(*this, extra > 0 ? m_heightBeforeGrowing : 0);
    resizeToWantedHeight(10);
}

void MainWindow::resizeToWantedHeight(int tries)
{
    // Giving room back waits for the layouts to lower the window's minimum height, which
    // takes a few passes of the event loop; a later change's height is the one aimed at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int wanted = m_heightBeforeGrowing + m_statusExtra;
    resize(width(), wanted);
    m_resizing = height() != wanted && tries > 1;
    if (m_resizing)
        QTimer::singleShot(10, this, [this, tries] { resizeToWantedHeight(tries - 1); });
}

void MainWindow::setLivePageText(const QString &text)
{
    // Shown first, so its text is broken for the width the line has.
    m_livePage->setVisible(!text.isEmpty());
    if (QLayout *lines = m_livePage->parentWidget()->layout())
        lines->activate();
    m_livePage->setFullText(text);
}

} // namespace velmora
