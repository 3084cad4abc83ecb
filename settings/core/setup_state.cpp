/*
 * Moves the eleven box texts and two switches between the live settings, the dialog and the
 * settings file, without touching a widget. load copies the live settings into the working values
 * and into backups; the other steps change the working values, and save commits them all while
 * cancel writes the backups back instead. load must run first, since cancel would otherwise
 * restore empty texts and zeros. fillFromConfig writes straight to the graph settings, which have
 * no backup here, so cancel does not undo that part.
 */
#include "setup_state.h"

#include "numbers.h"
#include "tracking_engine.h"

namespace velmora {

namespace {
/// The ten settings that take a box's text as it stands, in the order Save commits them;
/// the pixel scale has rules of its own.
void commitTexts(const std::array<std::string, 11> &texts, LiveSettings &live)
{
    for (ConfigBox box : {CfgAbortDelay, CfgDevCount, CfgMinusDev, CfgPlusDev, CfgSequenceDelay, CfgTimerInterval,
                          CfgXAbort, CfgYMinusDev, CfgYPlusDev, CfgYAbort})
        live.*fieldRules()[box].live = texts[box];
}
} // namespace

void SetupState::load(const LiveSettings &live)
{
    program_data_clicked = 0;
    for (ConfigBox box : {CfgXAbort, CfgArcsecPix, CfgYAbort, CfgTimerInterval, CfgSequenceDelay, CfgAbortDelay,
                          CfgPlusDev, CfgYPlusDev, CfgYMinusDev, CfgMinusDev, CfgDevCount}) {
        boxes[box] = (live.*fieldRules()[box].live).text();
        m_texts_t[box] = boxes[box];
    }
    // Cancel puts this number back, so a scale held as the text "1.50" returns as 1.5.
    m_arcsecperpixel_t = leadingNumber(boxes[CfgArcsecPix]);

    enable_abort = m_abort_enable_mode_t = live.abort_enable_mode.number();
    scale_pix = m_scale_pix_t = live.pixel_scale.number();
    // Any value but 0 ticks the box here, while fillFromConfig ticks it only for exactly 1.
    alertsTicked = enable_abort != 0;
    pixelScalingTicked = scale_pix != 0;
}

std::optional<FieldMessage> SetupState::check(ConfigBox box, const std::string &text, LiveSettings &live)
{
    const FieldRule &rule = fieldRules()[box];
    FieldCheck result = checkField(rule, text, live);
    boxes[box] = result.text;
    // An out-of-range number gives a message and still counts as numeric. By then the box holds
    // the live setting's text again, so the commit writes that and not the refused entry: with 5
    // live, typing 0 as the sequence delay leaves 5.
    if (result.numeric) {
        commitAtOnce(rule, boxes[box], live);
        program_data_clicked = 0;
    }
    return result.message;
}

void SetupState::pixelScalingClicked(bool ticked)
{
    pixelScalingTicked = ticked;
    scale_pix = ticked ? 1 : 0;
}

void SetupState::alertsClicked(bool ticked)
{
    alertsTicked = ticked;
    enable_abort = ticked ? 1 : 0;
}

// No check runs here, so boxes must already hold the window's current texts.
SetupState::SaveSteps SetupState::save(LiveSettings &live, const GraphState &graphs) const
{
    // The live settings take the boxes' texts, not numbers; every reader applies the
    // leading-number rule.
    commitTexts(boxes, live);
    const int periodMs = TrackingEngine::pollingPeriodMs(leadingNumber(boxes[CfgTimerInterval]));
    live.arcsecperpixel = boxes[CfgArcsecPix];
    live.pixel_scale = scale_pix;
    live.abort_enable_mode = enable_abort;

    // The live settings are committed by now, so saving Program Defaults changes the run but
    // leaves the file as it was.
    if (program_data_clicked != 0)
        return {periodMs, std::nullopt};
    ConfigRecord record;
    record.boxes = boxes;
    record.scale_pix = scale_pix;
    record.enable_abort = enable_abort;
    record.graph = {graphs.x.width, graphs.x.height, graphs.x.start,
                    graphs.y.width, graphs.y.height, graphs.y.start};
    return {periodMs, record};
}

// The working values keep the abandoned edits; they need a new load before they are shown again.
int SetupState::cancel(LiveSettings &live) const
{
    commitTexts(m_texts_t, live);
    live.abort_enable_mode = m_abort_enable_mode_t;
    const int periodMs = TrackingEngine::pollingPeriodMs(leadingNumber(m_texts_t[CfgTimerInterval]));
    live.arcsecperpixel = m_arcsecperpixel_t;
    live.pixel_scale = m_scale_pix_t;
    return periodMs;
}

void SetupState::programDefaults(LiveSettings &live)
{
    const LiveSettings defaults = LiveSettings::startUp();
    for (const FieldRule &rule : fieldRules())
        boxes[rule.box] = plainNumberText((defaults.*rule.live).number());
    scale_pix = 0;
    enable_abort = 0;
    alertsTicked = false;
    pixelScalingTicked = false;
    // Only the pixel settings go live now, the rest wait for save. The backups stay as load took
    // them, so cancel can still undo this.
    live.arcsecperpixel = 1;
    live.pixel_scale = 0;
    program_data_clicked = 1;
}

std::vector<std::string> SetupState::fillFromConfig(const ConfigRead &read, GraphState &graphs,
                                                    const AxisNames &names)
{
    std::vector<std::string> leftOut;
    for (const FieldRule &rule : fieldRules()) {
        // The field is judged as written, but the box takes its number form: "0.50" in the file
        // fills the box with "0.5".
        const std::string &field = read.fields[rule.box];
        if (const std::string why = fieldFromFileProblem(rule, field); !why.empty())
            leftOut.push_back(std::string(fieldCaption(rule, names)) + ": " + why);
        else
            boxes[rule.box] = read.boxes[rule.box];
    }

    // The switches take any number; only exactly 1 ticks their check box.
    const auto fillSwitch = [&](const std::string &field, const char *caption, double value, double &to,
                                bool &ticked) {
        if (!isNumeric(field)) {
            leftOut.push_back(std::string(caption) + ": not a number");
            return;
        }
        // A 2 in the file is kept as 2 with the box unticked, and save commits that 2 unless a
        // click replaces it.
        to = value;
        ticked = value == 1;
    };
    fillSwitch(read.fields[11], PixelScalingCaption, read.scale_pix, scale_pix, pixelScalingTicked);
    fillSwitch(read.fields[12], AlertsCaption, read.enable_abort, enable_abort, alertsTicked);

    double *const settings[6] = {&graphs.x.width, &graphs.x.height, &graphs.x.start,
                                 &graphs.y.width, &graphs.y.height, &graphs.y.start};
    const char *const settingNames[6] = {names.x.graphWidth, names.x.graphHeight, names.x.graphStart,
                                         names.y.graphWidth, names.y.graphHeight, names.y.graphStart};
    // These six follow the eleven texts and two switches, so k = 0 reads field 13 and k = 5 reads
    // field 18. graph[k] may be empty, so it is tested before it is dereferenced.
    for (size_t k = 0; k < 6; ++k) {
        if (isNumeric(read.fields[13 + k]) && read.graph[k])
            *settings[k] = *read.graph[k];
        else
            leftOut.push_back(std::string(settingNames[k]) + ": not a number");
    }
    return leftOut;
}

} // namespace velmora
