// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chart library (Qt Charts and what it brings), loaded the first time a
// chart is shown rather than at start: beside the program, or where
// QELMOR_CHART_LIBRARY names it.

#include <QString>

#include "gui/data/chart_canvas.h"

namespace qelmor::gui {

struct ChartLibrary {
  MakeChartCanvas make = nullptr;  // null when it could not be loaded
  QString problem;                 // then why, for the user
};

// Loads the library once; later calls give the same answer.
const ChartLibrary& LoadChartLibrary();

}  // namespace qelmor::gui
