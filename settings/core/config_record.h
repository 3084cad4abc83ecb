#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

/// One record of the settings file: 19 fields.
struct ConfigRecord {
    /// Fields 1 to 11, the Setup boxes' texts in file order: abortdelay, dev_count, minus_dev,
    /// plus_dev, sequence_delay, timer_interval, x_abort, y_minus_dev, y_plus_dev, y_abort,
    /// arcsec_pix.
    std::array<std::string, 11> boxes;
    double scale_pix = 0;     ///< field 12
    double enable_abort = 0;  ///< field 13
    /// Fields 14 to 19: x width, height, start; y width, height, start.
    std::array<double, 6> graph{300, 2, 1, 300, 2, 1};
};

/// Field positions of the eleven boxes within ConfigRecord::boxes.
enum ConfigBox {
    CfgAbortDelay, CfgDevCount, CfgMinusDev, CfgPlusDev, CfgSequenceDelay, CfgTimerInterval,
    CfgXAbort, CfgYMinusDev, CfgYPlusDev, CfgYAbort, CfgArcsecPix
};

/// The record as the file holds it: one line, fields separated by blanks, ended by CR LF.
std::string formatConfigRecord(const ConfigRecord &record);

/// What reading a settings file gives: the last whole group of 19 fields.
struct ConfigRead {
    /// Fields 1 to 11 as plain number texts of their leading-number values.
    std::array<std::string, 11> boxes;
    double scale_pix = 0;
    double enable_abort = 0;
    /// Fields 14 to 19; nullopt where the field has no leading number.
    std::array<std::optional<double>, 6> graph;
    bool hasGroup = false; ///< false when the content holds no whole group of 19 fields
    /// The group's 19 fields as the file holds them, for the checks Load Last Saved runs.
    std::array<std::string, 19> fields;
};

/// True when `content` is text: no control character but tab, CR and LF (a file of binary
/// data, or one a power failure left full of NUL bytes, is not a settings file).
bool isPlainText(std::string_view content);

/// Splits `content` at runs of blanks, tabs, commas and line ends and takes the last whole
/// group of 19 fields.
ConfigRead parseConfigRecord(std::string_view content);

} // namespace velmora
