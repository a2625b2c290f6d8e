// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/data/data_panel.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "consoles/console.h"
#include "gui/common/window_inbox.h"
#include "gui/data/chart_pane.h"
#include "gui/data/record_files.h"

namespace qelmor::gui {

namespace {

// Builds a console's data tools: three actions (save, log, chart) that are keys of the console
// view and items of the record edit's context menu, and a one-line strip of notes above the chart
// pane. UpdateStatus rebuilds the strip from RecordFiles, the console's record and the last save.
// It runs whenever the files report a change, the chart is toggled, a note expires or is closed,
// or the record's dropped count moves. A single-shot timer retires the save note and the
// dropped-lines note after kNoteLifetime.
QAction* MakeAction(const QString& text, const QString& name, const QString& tip,
                    const QKeySequence& keys, QWidget* owner) {
  auto* action = new QAction(text, owner);
  action->setObjectName(name);
  action->setToolTip(tip);
  action->setStatusTip(tip);
  action->setShortcut(keys);
  // The keys belong to the console that is shown; the hidden one is asleep.
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  owner->addAction(action);
  return action;
}

}  // namespace

// One line however long the note: a path is cut in the middle, where paths
// differ least; the tooltip holds it whole.
class NoteLabel : public QLabel {
 public:
  explicit NoteLabel(QWidget* parent) : QLabel(parent) {}

  // The full text is kept so that each resize elides again from the whole note rather than from
  // text already cut.
  void SetNote(const QString& text) {
    note = text;
    setToolTip(text);
    setAccessibleDescription(text);
    Elide();
  }
  const QString& Note() const { return note; }
  // A width of 0 in both hints lets the layout give the label any width, so a long note is elided
  // instead of widening the strip.
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
  QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    Elide();
  }

 private:
  // Qt::ElideMiddle keeps the start and the end of the note with an ellipsis between, fitted to
  // the current width.
  void Elide() { setText(fontMetrics().elidedText(note, Qt::ElideMiddle, width())); }

  QString note;
};

// RecordFiles gets console_view as its owner, so its dialogs and messages belong to the console
// view, not to this strip.
DataPanel::DataPanel(Console& console, QPlainTextEdit* record_edit, QWidget* console_view)
    : QWidget(console_view),
      console(console),
      record_edit(record_edit),
      record_files(new RecordFiles(console, console_view)),
      status_label(new NoteLabel(this)),
      stop_logging(new QPushButton(QStringLiteral("停止记录/Stop logging"), this)),
      close_notes(new QToolButton(this)),
      pane(new ChartPane(console, this)) {
  setObjectName(QStringLiteral("data_panel"));
  save = MakeAction(QStringLiteral("保存记录/Save record..."), QStringLiteral("save_record"),
                    QStringLiteral("把记录保存为文本或 CSV 文件/Save the record as a text or CSV "
                                   "file"),
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), console_view);
  log = MakeAction(QStringLiteral("记录到文件/Log to file..."), QStringLiteral("log_record"),
                   QStringLiteral("把每次交换追加到一个文件/Append every exchange to a file"),
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), console_view);
  // Its check state follows the log: LogChanged sets it, and a cancelled start unchecks it again.
  log->setCheckable(true);
  chart = MakeAction(QStringLiteral("图表/Chart"), QStringLiteral("show_chart"),
                     QStringLiteral("把回复的数值画成随时间变化的曲线/Plot the reply's values "
                                    "over time"),
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), console_view);
  // Checked means the chart pane is shown.
  chart->setCheckable(true);

  status_label->setObjectName(QStringLiteral("data_status"));
  status_label->setAccessibleName(QStringLiteral("数据状态/Data status"));
  status_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  stop_logging->setObjectName(QStringLiteral("stop_logging"));
  stop_logging->setAccessibleName(stop_logging->text());
  // The button does what unchecking the log action does, so its tooltip names that action's keys.
  stop_logging->setToolTip(QStringLiteral("不再写日志文件/Stop appending to the log file (") +
                           log->shortcut().toString(QKeySequence::NativeText) +
                           QStringLiteral(")"));
  const QString close_text = QStringLiteral("关闭提示/Close the notes");
  close_notes->setObjectName(QStringLiteral("close_notes"));
  close_notes->setText(QStringLiteral("×"));
  close_notes->setAccessibleName(close_text);
  close_notes->setToolTip(close_text);
  close_notes->setAutoRaise(true);
  connect(close_notes, &QToolButton::clicked, this, &DataPanel::CloseNotes);
  // Started by a save or by the first dropped-lines note; its timeout marks both as done.
  note_expiry.setSingleShot(true);
  note_expiry.setInterval(kNoteLifetime);
  connect(&note_expiry, &QTimer::timeout, this, &DataPanel::ExpireNotes);
  auto* strip = new QHBoxLayout;
  strip->setContentsMargins(6, 2, 6, 2);
  strip->addWidget(status_label, 1);
  strip->addWidget(stop_logging);
  strip->addWidget(close_notes);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(strip);
  layout->addWidget(pane, 1);
  // Starts hidden to match the unchecked chart action.
  pane->hide();

  // A custom menu lets ShowMenu append the three actions to the edit's standard menu.
  record_edit->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(record_edit, &QWidget::customContextMenuRequested, this, &DataPanel::ShowMenu);
  connect(save, &QAction::triggered, record_files, &RecordFiles::Save);
  // Triggering has already checked the action; when StartLog returns false (the dialog was
  // cancelled), it is unchecked again.
  connect(log, &QAction::triggered, this, [this](bool on) {
    if (on) {
      if (!record_files->StartLog()) log->setChecked(false);
    } else {
      record_files->StopLog();
    }
  });
  connect(stop_logging, &QPushButton::clicked, record_files, &RecordFiles::StopLog);
  // Any start or stop of the log shows the log note again, even after it was closed.
  connect(record_files, &RecordFiles::LogChanged, this, [this](bool on) {
    log->setChecked(on);
    log_note_closed = false;
    UpdateStatus();
  });
  connect(record_files, &RecordFiles::LinesUnlogged, this, &DataPanel::UpdateStatus);
  // Each save replaces the previous save note and restarts the expiry timer, so the note stays the
  // full lifetime.
  connect(record_files, &RecordFiles::Saved, this, [this](const QString& path) {
    saved_note =
        QStringLiteral("记录已保存到/Record saved to %1").arg(QDir::toNativeSeparators(path));
    note_expiry.start();
    UpdateStatus();
  });
  connect(chart, &QAction::toggled, this, [this](bool on) {
    pane->setVisible(on);
    UpdateStatus();
  });
  // Lines dropped from the record edit are told at once; the check runs on
  // the window's thread after the line is shown.
  listening = console.AddRecordListener(
      [this, send = (new WindowInbox(this))->MakeSender()](const RecordEntry&) {
        send([this] {
          // Only a change of the dropped count since the last UpdateStatus rebuilds the strip; an
          // ordinary new line costs one comparison.
          if (this->console.record().dropped() != shown_dropped) UpdateStatus();
        });
      });
  // With nothing to tell and the chart off, this hides the strip from the start.
  UpdateStatus();
}

// The position is in the viewport's coordinates, hence the viewport's mapToGlobal; the menu is
// freed by WA_DeleteOnClose because popup returns at once.
void DataPanel::ShowMenu(const QPoint& at) {
  QMenu* menu = record_edit->createStandardContextMenu(at);
  menu->addSeparator();
  menu->addActions({save, log, chart});
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(record_edit->viewport()->mapToGlobal(at));
}

QString DataPanel::status() const {
  return status_label->Note();
}

// The dropped lines shown so far count as told. The log note stays closed only while this log
// runs, since LogChanged reopens it.
void DataPanel::CloseNotes() {
  note_expiry.stop();
  saved_note.clear();
  dropped_told = console.record().dropped() > 0;
  log_note_closed = record_files->logging();
  UpdateStatus();
}

// Like CloseNotes, but the log note is left alone.
void DataPanel::ExpireNotes() {
  saved_note.clear();
  dropped_told = console.record().dropped() > 0;
  UpdateStatus();
}

// Example: logging on, 5 lines unlogged and nothing dropped gives "Logging to …  ·  The log file
// did not keep up: 5 lines were not written", with the stop and close buttons shown.
void DataPanel::UpdateStatus() {
  QStringList parts;
  if (record_files->logging() && !log_note_closed) {
    parts << QStringLiteral("正在记录到/Logging to %1")
                 .arg(QDir::toNativeSeparators(record_files->log_path()));
  }
  if (const std::uint64_t unlogged = record_files->unlogged(); unlogged > 0) {
    parts << QStringLiteral("日志文件跟不上，%1 行没有写入/The log file did not keep up: %1 lines "
                            "were not written")
                 .arg(unlogged);
  }
  // Stored so the record listener compares against what the strip last reflected.
  shown_dropped = console.record().dropped();
  // Told once; after the record was emptied, lines dropped again are new.
  if (shown_dropped == 0) dropped_told = false;
  if (shown_dropped > 0 && !dropped_told) {
    // Started only when idle, so a rising dropped count refreshes the note's numbers without
    // pushing its expiry further out.
    if (!note_expiry.isActive()) note_expiry.start();
    parts << QStringLiteral(
                 "记录只显示最新的 %1 行，较早的 %2 行已移出/The record shows the "
                 "newest %1 lines; %2 older lines were dropped%3")
                 .arg(console.record().limit())
                 .arg(shown_dropped)
                 .arg(record_files->logging() ? QStringLiteral(" (kept in the log file)")
                                              : QString());
  }
  if (!saved_note.isEmpty()) parts << saved_note;
  status_label->SetNote(parts.join(QStringLiteral("  ·  ")));
  stop_logging->setVisible(record_files->logging() && !log_note_closed);
  // The close button appears whenever there is any note at all.
  close_notes->setVisible(!parts.isEmpty());
  // The strip takes room only while it has something to show.
  setVisible(!parts.isEmpty() || chart->isChecked());
}

}  // namespace qelmor::gui
