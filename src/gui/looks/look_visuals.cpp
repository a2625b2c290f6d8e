// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <iterator>

#include "gui/common/png_pictures.h"
#include "gui/looks/look.h"
#include "gui/ribbon/ribbon_bar.h"

namespace qelmor::gui {

namespace {

// Everything that makes one look: the Qt style, the application palette and
// the ribbon's colours.
struct LookVisual {
  unsigned id;
  const char* style;  // Qt style name; Fusion where the named one is missing
  // Palette.
  const char* window;
  const char* window_text;
  const char* base;
  const char* alternate_base;
  const char* text;
  const char* button;
  const char* button_text;
  const char* highlight;
  const char* highlighted_text;
  // Ribbon: background behind the tabs, the category body, the panels and
  // their captions, hovered and pressed buttons.
  const char* frame_top;
  const char* frame_bottom;
  const char* tab_text;
  const char* body_top;
  const char* body_bottom;
  const char* border;
  const char* panel_top;
  const char* panel_bottom;
  const char* panel_border;
  const char* caption_back;
  const char* caption_text;
  const char* element_text;
  const char* hover_top;
  const char* hover_bottom;
  const char* hover_border;
  const char* pressed;
  int radius;  // corner radius of tabs, panels and buttons
};

constexpr unsigned kOffice2007Blue = 215;
constexpr unsigned kOffice2007Aqua = 218;
constexpr unsigned kWindows7 = 219;

// clang-format off
constexpr LookVisual kLooks[] = {
  // Windows 2000: classic grey, square corners.
  {205, "Windows",
   "#d4d0c8", "#000000", "#ffffff", "#f0efe9", "#000000", "#d4d0c8", "#000000", "#0a246a", "#ffffff",
   "#d4d0c8", "#d4d0c8", "#000000", "#d4d0c8", "#d4d0c8", "#808080", "#d4d0c8", "#d4d0c8",
   "#808080", "#c0bdb5", "#000000", "#000000", "#e6e3dc", "#e6e3dc", "#404040", "#b5b1a8", 0},
  // Office XP: light grey with a violet-blue selection.
  {206, "Fusion",
   "#f0eee8", "#000000", "#ffffff", "#f7f6f2", "#000000", "#eae8e1", "#000000", "#316ac5", "#ffffff",
   "#f4f3ee", "#dedbd2", "#000000", "#fbfaf7", "#eeebe3", "#a7a395", "#fbfaf7", "#eeebe3",
   "#c5c2b8", "#dedbd2", "#404040", "#000000", "#c1d2ee", "#c1d2ee", "#316ac5", "#98b5e2", 0},
  // Windows XP: beige with a blue selection, the Windows style's controls.
  {207, "Windows",
   "#ece9d8", "#000000", "#ffffff", "#f5f4ea", "#000000", "#ece9d8", "#000000", "#316ac5", "#ffffff",
   "#0a5fd8", "#3d95ff", "#ffffff", "#fbfaf4", "#e5e2cf", "#7f9db9", "#fbfaf4", "#e5e2cf",
   "#aca899", "#d6d2bd", "#1c3a70", "#000000", "#fdf0c6", "#f8d978", "#e0a100", "#f3c14d", 3},
  // Office 2003: blue bands.
  {208, "Fusion",
   "#e3efff", "#000000", "#ffffff", "#eef5ff", "#000000", "#d6e6fb", "#000000", "#3169c6", "#ffffff",
   "#c4dafa", "#8bb0e6", "#15428b", "#e8f1fd", "#bcd3f4", "#6f9ad9", "#eaf2fe", "#c3d8f6",
   "#7ba1d8", "#9ebfee", "#15428b", "#0b2c63", "#ffefc2", "#ffd27a", "#c38e2a", "#feb456", 3},
  // Visual Studio 2005: warm sand.
  {209, "Fusion",
   "#eeede5", "#000000", "#ffffff", "#f6f5ef", "#000000", "#e4e2d5", "#000000", "#3d6fb7", "#ffffff",
   "#e9e6d7", "#d3cfb9", "#3a3a2a", "#f8f7f1", "#e6e3d3", "#aca78e", "#f8f7f1", "#e6e3d3",
   "#bdb8a0", "#d6d2bd", "#3a3a2a", "#000000", "#c7d8f1", "#aac3e8", "#3d6fb7", "#97b4e0", 2},
  // Visual Studio 2008: cool blue-grey, the default look.
  {210, "Fusion",
   "#e9ecf1", "#000000", "#ffffff", "#f3f5f8", "#000000", "#dfe4ec", "#000000", "#3399ff", "#ffffff",
   "#d7dee9", "#bcc7d8", "#1e2f4a", "#f5f7fa", "#dde3ec", "#9aa9c0", "#f5f7fa", "#dde3ec",
   "#aab6c9", "#c8d1df", "#1e2f4a", "#000000", "#dbe8fb", "#bcd5f7", "#3d7bd0", "#a3c4f3", 2},
  // Office 2007, blue.
  {215, "Fusion",
   "#dfe9f5", "#15428b", "#ffffff", "#eef4fb", "#000000", "#d5e3f4", "#15428b", "#3d80df", "#ffffff",
   "#dbe6f4", "#bfd3ee", "#15428b", "#e7f0fb", "#c2d8f2", "#8db2e3", "#f2f7fd", "#c5daf3",
   "#99bbe8", "#c2d9f0", "#15428b", "#15428b", "#fff5cc", "#ffd966", "#dbb44e", "#ffb84d", 4},
  // Office 2007, black.
  {216, "Fusion",
   "#535353", "#ffffff", "#f4f4f4", "#e6e6e6", "#000000", "#666666", "#ffffff", "#ff9a2e", "#000000",
   "#1b1b1b", "#3c3c3c", "#ffffff", "#f0f0f0", "#c9c9c9", "#2b2b2b", "#f4f4f4", "#d0d0d0",
   "#8c8c8c", "#4a4a4a", "#ffffff", "#000000", "#fff5cc", "#ffd966", "#dbb44e", "#ffb84d", 4},
  // Office 2007, silver.
  {217, "Fusion",
   "#e7eaee", "#202020", "#ffffff", "#f3f4f6", "#000000", "#dde1e6", "#202020", "#6d87ab", "#ffffff",
   "#eef0f3", "#c6ccd5", "#3a3a3a", "#f7f8f9", "#dadee4", "#a4abb6", "#fbfbfc", "#dde1e7",
   "#b1b8c3", "#cfd4db", "#3a3a3a", "#202020", "#fff5cc", "#ffd966", "#dbb44e", "#ffb84d", 4},
  // Office 2007, aqua.
  {218, "Fusion",
   "#d9ecef", "#0f4650", "#ffffff", "#eaf6f8", "#000000", "#cce6ea", "#0f4650", "#2a9bb0", "#ffffff",
   "#cfe8ec", "#9fcfd8", "#0f4650", "#e6f4f6", "#b6dde4", "#6fb3c0", "#effafb", "#bfe2e8",
   "#7fbcc8", "#a9d6de", "#0f4650", "#0f4650", "#fff5cc", "#ffd966", "#dbb44e", "#ffb84d", 4},
  // Windows 7: light, flat, square frames.
  {219, "Windows",
   "#f0f0f0", "#000000", "#ffffff", "#f7f7f7", "#000000", "#f0f0f0", "#000000", "#3399ff", "#ffffff",
   "#ffffff", "#f3f6fb", "#1e395b", "#ffffff", "#f5f8fc", "#b9c9da", "#ffffff", "#f5f8fc",
   "#d5dfe9", "#f5f8fc", "#3e6aaa", "#000000", "#e5f3fb", "#cce8f8", "#7eb4ea", "#c4e0f5", 0},
};
// clang-format on

unsigned current_office_look = kOffice2007Blue;

// The look of an id; an id without one of its own gets the Office 2007 look
// in the colour chosen last.
const LookVisual& Visual(unsigned look_id) {
  const auto find = [](unsigned wanted) {
    return std::find_if(std::begin(kLooks), std::end(kLooks),
                        [wanted](const LookVisual& look) { return look.id == wanted; });
  };
  const auto* own = find(look_id);
  return own != std::end(kLooks) ? *own : *find(current_office_look);
}

// A colour part of the way from `from` towards `to`.
QColor Blend(const QColor& from, const QColor& to, double share) {
  const auto mix = [share](int a, int b) { return static_cast<int>(a + (b - a) * share + 0.5); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                mix(from.blue(), to.blue()));
}

QPalette Palette(const LookVisual& look) {
  QPalette palette(QColor(look.button), QColor(look.window));
  const auto set = [&palette](QPalette::ColorRole role, const char* colour) {
    // Active and inactive only: the disabled group is derived below, so a
    // disabled control never draws like an enabled one.
    palette.setColor(QPalette::Active, role, QColor(colour));
    palette.setColor(QPalette::Inactive, role, QColor(colour));
  };
  set(QPalette::Window, look.window);
  set(QPalette::Button, look.button);
  set(QPalette::WindowText, look.window_text);
  set(QPalette::Base, look.base);
  set(QPalette::AlternateBase, look.alternate_base);
  set(QPalette::Text, look.text);
  set(QPalette::ButtonText, look.button_text);
  set(QPalette::Highlight, look.highlight);
  set(QPalette::HighlightedText, look.highlighted_text);
  set(QPalette::ToolTipBase, look.base);
  set(QPalette::ToolTipText, look.text);
  set(QPalette::PlaceholderText, look.border);

  // Disabled: the field fades half-way into the window, as the platform's
  // does, and every text fades towards what it is drawn on.
  const QColor window(look.window);
  const QColor button(look.button);
  const QColor field = Blend(QColor(look.base), window, 0.5);
  constexpr QPalette::ColorGroup kOff = QPalette::Disabled;
  palette.setColor(kOff, QPalette::Window, window);
  palette.setColor(kOff, QPalette::Button, button);
  palette.setColor(kOff, QPalette::Base, field);
  palette.setColor(kOff, QPalette::AlternateBase, field);
  palette.setColor(kOff, QPalette::WindowText, Blend(QColor(look.window_text), window, 0.55));
  palette.setColor(kOff, QPalette::Text, Blend(QColor(look.text), field, 0.55));
  palette.setColor(kOff, QPalette::ButtonText, Blend(QColor(look.button_text), button, 0.55));
  palette.setColor(kOff, QPalette::Highlight, Blend(QColor(look.highlight), window, 0.6));
  palette.setColor(kOff, QPalette::HighlightedText, QColor(look.highlighted_text));
  palette.setColor(kOff, QPalette::ToolTipBase, QColor(look.base));
  palette.setColor(kOff, QPalette::ToolTipText, QColor(look.text));
  palette.setColor(kOff, QPalette::PlaceholderText, Blend(QColor(look.border), window, 0.5));
  return palette;
}

RibbonColours RibbonColoursOf(const LookVisual& look) {
  const auto c = [](const char* name) { return QColor(name); };
  RibbonColours colours;
  colours.frame_top = c(look.frame_top);
  colours.frame_bottom = c(look.frame_bottom);
  colours.tab_text = c(look.tab_text);
  colours.body_top = c(look.body_top);
  colours.body_bottom = c(look.body_bottom);
  colours.border = c(look.border);
  colours.panel_top = c(look.panel_top);
  colours.panel_bottom = c(look.panel_bottom);
  colours.panel_border = c(look.panel_border);
  colours.caption_back = c(look.caption_back);
  colours.caption_text = c(look.caption_text);
  colours.element_text = c(look.element_text);
  colours.hover_top = c(look.hover_top);
  colours.hover_bottom = c(look.hover_bottom);
  colours.hover_border = c(look.hover_border);
  colours.pressed = c(look.pressed);
  colours.radius = look.radius;
  return colours;
}

// Replaces the application style only when the look names another one, so a
// change of colours alone does not rebuild every widget's style.
void SetApplicationStyle(const char* name) {
  QString wanted = QString::fromLatin1(name);
  if (!QStyleFactory::keys().contains(wanted, Qt::CaseInsensitive))
    wanted = QStringLiteral("Fusion");
  if (QApplication::style()->name().compare(wanted, Qt::CaseInsensitive) == 0) return;
  QApplication::setStyle(QStyleFactory::create(wanted));
}

// Restores the cursor however the switch ends.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

void ApplyLookVisuals(unsigned look_id, RibbonBar& ribbon) {
  const WaitCursor wait;
  if (look_id >= kOffice2007Blue && look_id <= kOffice2007Aqua) current_office_look = look_id;
  const LookVisual& look = Visual(look_id);
  SetApplicationStyle(look.style);
  PreloadStylePictures();
  QApplication::setPalette(Palette(look));
  ribbon.SetColours(RibbonColoursOf(look));
  ribbon.SetWindows7Look(look_id == kWindows7);
  if (QWidget* window = ribbon.window()) window->update();
}

}  // namespace qelmor::gui
