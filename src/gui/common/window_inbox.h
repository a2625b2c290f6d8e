// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hands results from the exchange worker to the window's thread. The data
// travels through a mutex of ours and Qt only carries a wake-up, so the
// hand-over is plain to ThreadSanitizer; a result that arrives after the
// inbox has gone is dropped.

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qelmor::gui {

class WindowInbox : public QObject {
  Q_OBJECT

 public:
  using Delivery = std::function<void()>;
  // May be called from any thread, also after the inbox has gone.
  using Sender = std::function<void(Delivery)>;

  explicit WindowInbox(QObject* parent);
  ~WindowInbox() override;

  // Runs each delivery on this object's thread, in the order they came.
  Sender MakeSender() const;

 private:
  Q_INVOKABLE void Drain();

  struct Shared {
    std::mutex mutex;
    std::vector<Delivery> deliveries;
    WindowInbox* inbox = nullptr;  // null once the inbox has gone
  };
  std::shared_ptr<Shared> shared;
};

}  // namespace qelmor::gui
