#pragma once

#include "program.h"
#include "tracking_view.h"

/// What the rest of the program asks of the error graph windows and their scale dialogs.
/// Each call goes through the window's holder, so a window
/// that does not exist is first created hidden, with its set-up.
namespace velmora {

/// Gives the holders of the graph windows and scale dialogs their factories. Called once, before any window is used.
void installGraphWindows(Program &program);

/// A recording starts: both graph windows are created afresh (the X window takes its
/// remembered size), cleared and shown, X first.
void openGraphsForRecording(Program &program);
/// If either restore flag is 1: the X graph window takes the remembered X width, then height
/// (a full redraw of the samples counted now).
void reapplyRememberedXSize(Program &program);
/// A recording has ended: both windows' geometry is remembered (X width, X height, Y width,
/// Y height, X top, X left, Y top, Y left) and applied at their next set-up.
void rememberGraphsAfterRecording(Program &program);

/// Tick steps: one curve segment, a minute tick, the caption with the rms error.
void drawGraphSegment(Program &program, Graph graph, float x1, float y1, float x2, float y2, Rgb colour);
void drawGraphMinuteTick(Program &program, Graph graph, float abscissa);
void showGraphRms(Program &program, Graph graph, double rms);

} // namespace velmora
