// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/data/chart_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>

namespace qelmor::gui {

namespace {

// Where the library may be, in order; the name without its suffix.
QStringList Candidates() {
  const QString named = qEnvironmentVariable("QELMOR_CHART_LIBRARY");
  if (!named.isEmpty()) return {named};
  const QDir here(QCoreApplication::applicationDirPath());
  QStringList candidates{here.filePath(QStringLiteral("qelmor-chart")),
                         here.filePath(QStringLiteral(QELMOR_CHART_FROM_PROGRAM "/qelmor-chart"))};
#ifdef QELMOR_CHART_BUILT
  // Programs of the build tree other than qelmor itself (tests, benchmarks).
  candidates << QStringLiteral(QELMOR_CHART_BUILT);
#endif
  return candidates;
}

ChartLibrary Load() {
  QStringList problems;
  for (const QString& candidate : Candidates()) {
    // Never unloaded: the canvases it makes live as long as their panes.
    QLibrary library(candidate);
    const auto make = reinterpret_cast<MakeChartCanvas>(library.resolve(kMakeChartCanvasName));
    if (make != nullptr) return {make, {}};
    problems << library.errorString();
  }
  return {nullptr, QStringLiteral("无法加载图表库/The chart library could not be loaded:\n") +
                       problems.join(QLatin1Char('\n'))};
}

}  // namespace

const ChartLibrary& LoadChartLibrary() {
  static const ChartLibrary library = Load();
  return library;
}

}  // namespace qelmor::gui
