// SPDX-License-Identifier: GPL-3.0-or-later
// bench_data_chart: one redraw of a shown chart (points handed to the
// series and the chart painted) with 10,000 points in each of three series
// against 100, the two charts side by side in one run.

#include <QApplication>
#include <QPixmap>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "codec/utf8.h"
#include "consoles/character_console.h"
#include "fake_line.h"
#include "gui/data/chart_pane.h"

namespace {

struct Chart {
  explicit Chart(int points) {
    line->answer = [this](const std::string&) {
      ++n;
      return ">+" + std::to_string(n % 97) + ".5-" + std::to_string(n % 13) + "+" +
             std::to_string((n * 7) % 101) + "\r";
    };
    pane.resize(900, 400);
    pane.show();
    for (int i = 0; i < points; ++i) console.Send(u"#01");
    QApplication::processEvents();
  }
  int n = 0;
  std::shared_ptr<qelmor::testing::FakeLine> line = std::make_shared<qelmor::testing::FakeLine>();
  std::unique_ptr<qelmor::SerialPort> port = qelmor::testing::OpenFakePort(line);
  qelmor::CharacterConsole console{*port};
  qelmor::gui::ChartPane pane{console};
};

// The fastest of several redraws, in ms.
double RedrawMs(Chart& chart) {
  double best = 1e300;
  for (int i = 0; i < 15; ++i) {
    const auto start = std::chrono::steady_clock::now();
    chart.pane.Redraw();
    const QPixmap painted = chart.pane.grab();
    best = std::min(
        best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Chart few(100);
  Chart many(12000);  // more than the bound: the chart keeps 10,000
  for (const Chart* c : {&few, &many}) {
    std::printf("chart holds %zu series of %zu points\n", c->pane.data().series_count(),
                c->pane.data().series(0).size());
  }
  double small = RedrawMs(few), large = RedrawMs(many);
  // A second round, so warm-up counts against neither.
  small = std::min(small, RedrawMs(few));
  large = std::min(large, RedrawMs(many));
  std::printf("redraw: %.2f ms at 100 points a series, %.2f ms at 10000\n", small, large);
  std::printf("ratio redraw 10000/100 points: %.2f\n", large / small);
  return 0;
}
