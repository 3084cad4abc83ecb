#pragma once

#include "axis_names.h"
#include "config_record.h"
#include "tracking_state.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

/// What a field check commits to the live settings at once, besides the box's text.
enum class CommitAtOnce {
    Nothing,
    SequenceDelayText, ///< user_set_delay takes the box's text
    ArcsecNumber,      ///< arcsecperpixel takes the leading-number value of the box's text
};

/// The check of one Setup box: its bounds, range message and what it commits at once.
struct FieldRule {
    ConfigBox box;
    const char *boxName;           ///< the box, e.g. "x_abort"
    const char *caption;           ///< the box's label in the dialog, e.g. "X rms Alert Threshold"
    const char *checkName;         ///< its check, e.g. "valid_x_abort"
    LiveValue LiveSettings::*live; ///< the live setting the box edits
    double lower;                  ///< lowest accepted value
    double upper;                  ///< highest accepted value
    const char *rangeMessage;      ///< shown (titled "Need an entry") outside the bounds
    bool normalise;                ///< false only for arcsec_pix, whose typed text is kept
    CommitAtOnce commit;
};

/// The rules of the eleven boxes, indexed by ConfigBox (settings-file order).
const std::array<FieldRule, 11> &fieldRules();

/// The box's label as the run's axes name it: the rule's own caption, or for a threshold of
/// one axis its words in `names` ("RA rms Alert Threshold" with RA and Dec).
const char *fieldCaption(const FieldRule &rule, const AxisNames &names);

/// A message box to show: its text and title.
struct FieldMessage {
    std::string text;
    std::string title;
    bool operator==(const FieldMessage &) const = default;
};

/// What one field check decides.
struct FieldCheck {
    std::optional<FieldMessage> message; ///< set when the entry was rejected
    std::string text;                    ///< the box's text afterwards
    /// The entry passed the numeric test: the commits at once run and program_data_clicked
    /// goes back to 0 (also when the value was out of range).
    bool numeric = false;
};

/// Runs a box's check on `text`; a rejected entry is replaced by the text form of the live
/// setting the box edits.
FieldCheck checkField(const FieldRule &rule, std::string_view text, const LiveSettings &live);

/// Why a settings file's field may not fill the box: its check would refuse it as an entry
/// ("not a number", "25 is outside 0 to 20", with the real bounds); empty when it may.
std::string fieldFromFileProblem(const FieldRule &rule, std::string_view field);

/// Applies what the box's check commits at once; `text` is the box's text after the check.
void commitAtOnce(const FieldRule &rule, const std::string &text, LiveSettings &live);

} // namespace velmora
