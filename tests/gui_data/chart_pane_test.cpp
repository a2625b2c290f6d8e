// SPDX-License-Identifier: GPL-3.0-or-later
// The chart pane with its chart library: a series per value and format,
// Clear, hide and show, the note on Data replies, colours, the looks, and
// the time axis on the screen and in the saved image.

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QPalette>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QtTest>

#include <memory>
#include <set>
#include <string>

#include "codec/modbus_frame.h"
#include "consoles/modbus_console.h"
#include "fake_line.h"
#include "gui/data/chart_canvas.h"
#include "gui/data/chart_pane.h"

using qelmor::gui::ChartPane;

namespace {

constexpr char16_t kRequest[] = u"01 03 00 00 00 07 04 08 ";

// A read reply of slave 1 with `registers` values of `base` + k.
std::string ReadReply(int registers, int base) {
  std::string frame{'\x01', '\x03', static_cast<char>(2 * registers)};
  for (int k = 0; k < registers; ++k) {
    frame += static_cast<char>((base + k) >> 8);
    frame += static_cast<char>((base + k) & 0xff);
  }
  frame += "  ";
  qelmor::AppendCrc(reinterpret_cast<uint8_t*>(frame.data()),
                    static_cast<uint16_t>(frame.size() - 2));
  return frame;
}

struct Bench {
  Bench() {
    Answer(7, 1);
    pane.resize(900, 420);
  }
  void Answer(int registers, int base) {
    line->answer = [=](const std::string&) { return ReadReply(registers, base); };
  }
  // Sends in format `format` and waits until the chart has the reply.
  void Send(int format) {
    console.Send(kRequest, format);
    QCoreApplication::processEvents();
    pane.Redraw();
  }
  QChart* Chart() const {
    auto* view = pane.findChild<QChartView*>(QStringLiteral("chart_view"));
    return view != nullptr ? view->chart() : nullptr;
  }
  QLineSeries* Line(int i) const { return static_cast<QLineSeries*>(Chart()->series().at(i)); }
  QDateTimeAxis* TimeAxis() const {
    return static_cast<QDateTimeAxis*>(Chart()->axes(Qt::Horizontal).at(0));
  }
  QLabel* Note() const { return pane.findChild<QLabel*>(QStringLiteral("chart_note")); }

  std::shared_ptr<qelmor::testing::FakeLine> line = std::make_shared<qelmor::testing::FakeLine>();
  std::unique_ptr<qelmor::SerialPort> port = qelmor::testing::OpenFakePort(line);
  qelmor::ModbusConsole console{*port};
  ChartPane pane{console};
};

bool Show(ChartPane& pane) {
  pane.show();
  return QTest::qWaitForWindowExposed(&pane);
}

}  // namespace

class ChartPaneTest : public QObject {
  Q_OBJECT

 private slots:
  // Registers read as HEX, then as DEC: fourteen lines, none shared by two
  // formats, each in a colour of its own.
  void aFormatChangeStartsNewLinesInColoursOfTheirOwn() {
    Bench bench;
    QVERIFY(Show(bench.pane));
    QVERIFY(bench.Chart() != nullptr);
    bench.Send(1);
    bench.Answer(7, 900);
    bench.Send(2);
    bench.Send(2);
    QCOMPARE(bench.Chart()->series().size(), 14);
    std::set<QRgb> colours;
    for (int i = 0; i < 14; ++i) {
      QLineSeries* line = bench.Line(i);
      colours.insert(line->color().rgb());
      const bool hex = i < 7;
      QCOMPARE(line->count(), hex ? 1 : 2);
      QVERIFY2(line->name().contains(hex ? QStringLiteral("HEX") : QStringLiteral("DEC")),
               qPrintable(line->name()));
      QCOMPARE(line->at(0).y(), double(i % 7 + (hex ? 1 : 900)));
    }
    QCOMPARE(colours.size(), size_t{14});
  }

  void clearEmptiesTheChart() {
    Bench bench;
    QVERIFY(Show(bench.pane));
    bench.Send(2);
    QCOMPARE(bench.Chart()->series().size(), 7);
    bench.console.Clear();
    QTRY_COMPARE(bench.pane.data().series_count(), size_t{0});
    QCOMPARE(bench.Chart()->series().size(), 0);
    // And it follows the replies after it.
    bench.Send(2);
    QCOMPARE(bench.Chart()->series().size(), 7);
    QCOMPARE(bench.Line(0)->count(), 1);
  }

  // Zoomed, hidden and shown again: the axes fit the values again.
  void hideAndShowResetTheAxes() {
    Bench bench;
    QVERIFY(Show(bench.pane));
    bench.Answer(7, 100);
    bench.Send(2);
    bench.pane.canvas()->ZoomIn();
    bench.pane.canvas()->ZoomIn();
    QVERIFY(bench.pane.canvas()->zoomed());
    bench.pane.hide();
    bench.Answer(7, 5000);
    bench.console.Send(kRequest, 2);
    QVERIFY(Show(bench.pane));
    QVERIFY(!bench.pane.canvas()->zoomed());
    auto* values = static_cast<QValueAxis*>(bench.Chart()->axes(Qt::Vertical).at(0));
    QVERIFY2(values->min() <= 100 && values->max() >= 5006,
             qPrintable(QStringLiteral("%1..%2").arg(values->min()).arg(values->max())));
    const qint64 newest = bench.console.record().entry(0).unix_ms;
    QVERIFY(bench.TimeAxis()->min().toMSecsSinceEpoch() <= newest);
    QVERIFY(bench.TimeAxis()->max().toMSecsSinceEpoch() >= newest);
  }

  void dataRepliesGetANoteInsteadOfLines() {
    Bench bench;
    QVERIFY(Show(bench.pane));
    bench.Send(0);
    QVERIFY(bench.Note()->isVisible());
    QVERIFY(bench.Note()->text().contains(QStringLiteral("nothing to plot")));
    QCOMPARE(bench.Chart()->series().size(), 0);
    bench.Send(4);
    QVERIFY(!bench.Note()->isVisible());
    QVERIFY(bench.Chart()->series().size() > 0);
    // Shown anew on a record whose newest reply is raw: the note at once.
    bench.Send(0);
    bench.pane.hide();
    QVERIFY(Show(bench.pane));
    QVERIFY(bench.Note()->isVisible());
  }

  void followsADarkLook() {
    Bench bench;
    QVERIFY(Show(bench.pane));
    bench.Send(2);
    const QColor light_line = bench.Line(0)->color();
    QPalette dark = bench.pane.palette();
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Mid, QColor(0x60, 0x60, 0x60));
    bench.pane.setPalette(dark);
    QCOMPARE(bench.Chart()->backgroundBrush().color(), QColor(0x30, 0x30, 0x30));
    QCOMPARE(bench.TimeAxis()->labelsColor(), QColor(0xee, 0xee, 0xee));
    QCOMPARE(bench.Chart()->legend()->labelColor(), QColor(0xee, 0xee, 0xee));
    QVERIFY(bench.Line(0)->color() != light_line);
    QVERIFY(bench.Line(0)->color().lightness() > light_line.lightness());
  }

  // The labels under the plot (HH:mm:ss) are drawn, on the screen and in
  // the PNG: the band below the plot area holds text.
  void theTimeAxisIsLabelledAlsoInTheSavedImage() {
    Bench bench;
    QVERIFY(Show(bench.pane));
    bench.Send(2);
    QTest::qWait(1100);  // a second span of time on the axis
    bench.Send(2);
    QDateTimeAxis* time = bench.TimeAxis();
    QVERIFY(time->labelsVisible());
    QCOMPARE(time->format(), QStringLiteral("HH:mm:ss"));
    QVERIFY(time->isVisible());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.png"));
    QSignalSpy saved(&bench.pane, &ChartPane::Saved);
    bench.pane.SaveImage(path);
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
    const QImage image(path);
    QVERIFY(!image.isNull());
    auto* view = bench.pane.findChild<QChartView*>(QStringLiteral("chart_view"));
    const qreal scale = image.width() / qreal(view->width());
    const QRectF plot = bench.Chart()->plotArea();
    const QColor ground = image.pixelColor(2, 2);
    // Text pixels in the strip right under the plot area, one text line high.
    const int top = int((plot.bottom() + 3) * scale);
    const int bottom = int((plot.bottom() + 3 + view->fontMetrics().height()) * scale);
    int inked = 0;
    for (int y = top; y < std::min(bottom, image.height()); ++y) {
      for (int x = int(plot.left() * scale); x < int(plot.right() * scale); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.lightness() - ground.lightness()) > 80) ++inked;
      }
    }
    QVERIFY2(inked > 100, qPrintable(QString::number(inked)));
  }
};

QTEST_MAIN(ChartPaneTest)
#include "chart_pane_test.moc"
