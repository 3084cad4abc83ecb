#pragma once

#include "tracking_state.h"
#include "tracking_view.h"

#include <optional>
#include <string>

/// The field checks of the graph scale dialogs, without the dialogs.
namespace velmora {

enum class ScaleField { Width, Height, Start };

/// A message box to show: its text and title.
struct ScaleMessage {
    std::string text, title;
    bool operator==(const ScaleMessage &) const = default;
};

/// What one field check did besides committing to the settings.
struct ScaleCheck {
    std::optional<ScaleMessage> message; ///< the entry was rejected: show this, focus the box
    std::optional<std::string> boxText;  ///< the box's new text, when the check changes it
};

/// Checks a box's text and commits the accepted value the way the dialog of `graph` does:
/// the X dialog commits only the height at once, the Y dialog all three fields. A rejected
/// entry refills the box with its setting and commits that text's value.
ScaleCheck checkScaleEntry(Graph graph, ScaleField field, const std::string &boxText, GraphScale &scale, int sampleCount);

} // namespace velmora
