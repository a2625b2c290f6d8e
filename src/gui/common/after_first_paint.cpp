// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/after_first_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace qelmor::gui {

namespace {

// Parented to the window, so it is destroyed with the window even if no paint ever arrives;
// otherwise it deletes itself after the first paint.
class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget* window, std::function<void()> work)
      : QObject(window), work(std::move(work)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      // The filter comes off at once, so later paints cannot queue the work a second time.
      watched->removeEventFilter(this);
      // After the paint is done and its frame handed on.
      QTimer::singleShot(0, watched, [work = std::move(work)] { work(); });
      deleteLater();
    }
    // Returning false lets the paint itself go ahead.
    return false;
  }

 private:
  std::function<void()> work;
};

}  // namespace

void RunAfterFirstPaint(QWidget* window, std::function<void()> work) {
  new FirstPaint(window, std::move(work));
}

}  // namespace qelmor::gui
