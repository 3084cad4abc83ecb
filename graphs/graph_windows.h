#pragma once

#include "program.h"
#include "tracking_view.h"

/// What the rest of the program asks of the error graph windows (Form3, Form4) and their
/// scale dialogs (Form5, Form6). Each call goes through the window's holder, so a window
/// that does not exist is first created hidden, with its set-up.
namespace velmora {

/// Gives the holders of Form3 to Form6 their factories. Called once, before any window is used.
void installGraphWindows(Program &program);

/// Closes (destroys) a graph window if it exists.
void closeGraphWindow(Program &program, Graph graph);
/// If either restore flag is 1: the X graph window takes the remembered X width, then height.
void reapplyRememberedXSize(Program &program);
/// Clears a graph window (creating it if needed) and shows it modelessly.
void clearAndShowGraphWindow(Program &program, Graph graph);
/// Remembers both windows' geometry: X width, X height, Y width, Y height, X top, X left,
/// Y top, Y left.
void rememberGraphGeometry(Program &program);

/// Tick steps: one curve segment, a minute tick, the caption with the rms error.
void drawGraphSegment(Program &program, Graph graph, float x1, float y1, float x2, float y2, Rgb colour);
void drawGraphMinuteTick(Program &program, Graph graph, float abscissa);
void showGraphRms(Program &program, Graph graph, double rms);

} // namespace velmora
