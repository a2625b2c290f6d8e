// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/window_inbox.h"

namespace qelmor::gui {

// Senders hold the shared state, not this object, so the state outlives the inbox.
WindowInbox::WindowInbox(QObject* parent) : QObject(parent), shared(std::make_shared<Shared>()) {
  shared->inbox = this;
}

WindowInbox::~WindowInbox() {
  std::lock_guard lock(shared->mutex);
  // Under the lock, a sender either sees the inbox and queues its wake-up first, or sees null and
  // drops its delivery.
  shared->inbox = nullptr;
  shared->deliveries.clear();
}

WindowInbox::Sender WindowInbox::MakeSender() const {
  return [shared = shared](Delivery delivery) {
    std::lock_guard lock(shared->mutex);
    if (shared->inbox == nullptr) return;
    // Only a delivery into an empty queue posts a wake-up. Later ones wait for the Drain already
    // queued, which takes them all.
    const bool wake = shared->deliveries.empty();
    shared->deliveries.push_back(std::move(delivery));
    // Under the lock, so the inbox cannot go in the meantime.
    if (wake) QMetaObject::invokeMethod(shared->inbox, "Drain", Qt::QueuedConnection);
  };
}

void WindowInbox::Drain() {
  std::vector<Delivery> taken;
  {
    std::lock_guard lock(shared->mutex);
    taken.swap(shared->deliveries);
  }
  // Deliveries run outside the lock, so one can send again. Because the queue was swapped out,
  // that posts a fresh wake-up.
  for (Delivery& delivery : taken) delivery();
}

}  // namespace qelmor::gui
