#pragma once

#include "config_record.h"
#include "field_checks.h"
#include "tracking_state.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// The captions of the dialog's two check boxes.
inline constexpr const char *PixelScalingCaption = "Enable Pixel Scaling";
inline constexpr const char *AlertsCaption = "Enable Alert";

/// The Setup dialog's own values and its steps, apart from the widgets: the window mirrors
/// `boxes` and the two ticks, and calls these steps from its handlers.
class SetupState {
public:
    std::array<std::string, 11> boxes; ///< the eleven box texts, indexed by ConfigBox
    double scale_pix = 0;              ///< pixel scaling switch as the dialog holds it
    double enable_abort = 0;           ///< alerts switch as the dialog holds it
    bool pixelScalingTicked = false;   ///< check box "Enable Pixel Scaling"
    bool alertsTicked = false;    ///< check box "Enable Alert"
    /// 1 from Program Defaults until a field check sees a number; Save then skips the file.
    int program_data_clicked = 0;

    /// Loading: the boxes, switches and check boxes from the live settings, and the backups.
    void load(const LiveSettings &live);

    /// The box's field check on `text`; gives the message to show when it was rejected.
    std::optional<FieldMessage> check(ConfigBox box, const std::string &text, LiveSettings &live);

    /// The user ticked or cleared "Enable Pixel Scaling" or "Enable Alert".
    void pixelScalingClicked(bool ticked);
    void alertsClicked(bool ticked);

    /// What Save asks of the window beyond the live settings.
    struct SaveSteps {
        int periodMs;                       ///< the polling timer's new period
        std::optional<ConfigRecord> record; ///< the settings file to write, unless defaults
    };
    /// Save, first of all: commits the boxes and switches to the live settings.
    SaveSteps save(LiveSettings &live, const GraphState &graphs) const;

    /// Cancel, first of all: puts back the live settings of the moment of loading;
    /// gives the polling timer's period.
    int cancel(LiveSettings &live) const;

    /// Program Defaults: the built-in values in the boxes; the pixel settings at once.
    void programDefaults(LiveSettings &live);

    /// Load Last Saved, once the file is read: fills the dialog from it and sets the graph
    /// settings at once. A field that is not a number, or that its box's check would refuse,
    /// is left out: its box, switch or graph setting keeps its value. Gives one line per field
    /// left out, in file order: "Sequence Delay: 0 is outside 1 to 1000", a field of one axis
    /// named as `names` name it.
    std::vector<std::string> fillFromConfig(const ConfigRead &read, GraphState &graphs,
                                            const AxisNames &names = axisNames(GuideAxes::Camera));

private:
    // Backups taken at load, used only by Cancel. The texts are indexed by ConfigBox; the
    // pixel scale is restored from m_arcsecperpixel_t, a number, not from its text.
    std::array<std::string, 11> m_texts_t;
    double m_arcsecperpixel_t = 0;
    double m_scale_pix_t = 0;
    double m_abort_enable_mode_t = 0;
};

} // namespace velmora
