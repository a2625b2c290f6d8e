// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work that can wait until a window is on the screen: run once, from the
// event loop, right after the window's first paint.

#include <functional>

class QWidget;

namespace qelmor::gui {

void RunAfterFirstPaint(QWidget* window, std::function<void()> work);

}  // namespace qelmor::gui
