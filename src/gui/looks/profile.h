#pragma once
// The user's stored settings (the registry on Windows, a file elsewhere).

#include <QSettings>

QSettings Profile();
