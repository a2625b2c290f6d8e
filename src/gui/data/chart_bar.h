// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The buttons over a chart (pause, zoom in and out, reset, save as PNG) and
// the chart's colours, taken from the window's look whenever it changes. The
// consoles' chart and the register table's both sit under one.

#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;

namespace qelmor {
class FileWorker;
}

namespace qelmor::gui {

class ChartCanvas;

class ChartBar : public QWidget {
  Q_OBJECT

 public:
  // `redraw` draws the chart's points now: on resume, reset and a new look.
  ChartBar(std::function<void()> redraw, QWidget* parent);
  ~ChartBar() override;

  // The canvas once made, which the buttons then work on; null when the
  // chart library is missing, which leaves them off.
  void SetCanvas(ChartCanvas* canvas);
  // Paused, the chart is not redrawn; its points are still collected.
  bool paused() const;
  // Lines on a dark ground are drawn lighter.
  bool dark_ground() const;
  // Saves the chart as a PNG image to `path` on a file thread; the answer
  // comes back as Saved or a message naming the file.
  void SaveImage(const QString& path);

 signals:
  void Saved(const QString& path);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ApplyLooks();
  void AskAndSaveImage();

  std::function<void()> redraw;
  ChartCanvas* canvas = nullptr;
  QPushButton* pause_button;
  QPushButton* zoom_in_button;
  QPushButton* zoom_out_button;
  QPushButton* reset_button;
  QPushButton* save_button;
  // Made at the first image saved: the file thread and the way back from it.
  std::unique_ptr<FileWorker> worker;
  std::function<void(std::function<void()>)> to_window;
  QString last_image;  // where the save dialog opens next
};

}  // namespace qelmor::gui
