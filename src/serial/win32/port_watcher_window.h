// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hidden window through which Windows tells the port watcher of device
// changes; named so the tests can find it and send it what Windows would.

namespace qelmor::win32 {

inline constexpr wchar_t kPortWatcherWindowClass[] = L"QelmorPortWatcher";

}  // namespace qelmor::win32
