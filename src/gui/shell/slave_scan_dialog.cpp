// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/shell/slave_scan_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "codec/modbus_reply.h"
#include "consoles/console_messages.h"
#include "consoles/port_session.h"
#include "gui/common/window_inbox.h"
#include "serial/probe_exchange.h"
#include "serial/serial_port.h"

namespace qelmor::gui {
namespace {

// Columns of the found list. The UserRole data of the first four columns carry what ApplySelected
// emits: slave id, baud, parity index and, in the kReply column, the stop-bit index rather than
// anything about the reply.
enum Column { kId, kBaud, kFormat, kReply, kTime, kIdentity };
// Item data of kind_combo, read back by LookingForModules.
enum Kind { kSlaves, kModules };

// A character module's probe: "$AA" "M" and CR.
constexpr size_t kModuleProbeLength = 5;
// Every address from 0 to 255 is probed at each rate and format.
constexpr size_t kModuleAddresses = 256;

// Rounds up to whole seconds and shows minutes and two-digit seconds: 61500 ms becomes 62 s and
// shows "1:02", while 1 ms still shows "0:01".
QString Seconds(std::chrono::milliseconds left) {
  const auto seconds = (left.count() + 999) / 1000;
  return QStringLiteral("剩余/Left: %1:%2")
      .arg(seconds / 60)
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Returns the widget it was given, so a control is made, named and stored in one statement.
template <typename Widget>
Widget* Named(Widget* widget, const QString& name, const QString& tip) {
  widget->setAccessibleName(name);
  widget->setToolTip(tip);
  return widget;
}

const QString kBaudsTip =
    QStringLiteral("波特率列表中的速率/Rates of the baud list, e.g. 9600,19200");
const QString kFormatsTip = QStringLiteral("8N1, 8E1, 8O1, 8N2, 8E2, 8O2");
const QString kUnitIdsOnly = QStringLiteral(
    "Modbus TCP 服务器只按单元地址扫描/A Modbus TCP server is scanned by unit id "
    "alone: it has no line to set");

}  // namespace

SlaveScanDialog::SlaveScanDialog(PortSession& session, QWidget* parent)
    : QDialog(parent), session(session), inbox(new WindowInbox(this)) {
  setWindowTitle(QStringLiteral("扫描从站/Scan slaves"));
  setAccessibleName(windowTitle());
  ids_edit =
      Named(new QLineEdit(QStringLiteral("1-247"), this), QStringLiteral("从站地址/Slave ids"),
            QStringLiteral("从站地址与范围/Ids and ranges, 1–247, e.g. 1-10,20"));
  bauds_edit = Named(new QLineEdit(QString::number(BaudRateOfIndex(5)), this),
                     QStringLiteral("波特率/Baud rates"), kBaudsTip);
  formats_edit = Named(new QLineEdit(QStringLiteral("8N1,8E1"), this),
                       QStringLiteral("帧格式/Formats"), kFormatsTip);
  kind_combo = Named(new QComboBox(this), QStringLiteral("查找/Look for"),
                     QStringLiteral("Modbus 从站，或在各波特率下用 $AAM 找字符模块/Modbus slaves, "
                                    "or character modules by $AAM at each rate"));
  kind_combo->addItem(QStringLiteral("Modbus 从站/Modbus slaves"), kSlaves);
  kind_combo->addItem(QStringLiteral("字符模块 ($AAM)/Character modules ($AAM)"), kModules);
  function_combo =
      Named(new QComboBox(this), QStringLiteral("探测/Probe"),
            QStringLiteral("读一个保持或输入寄存器/Read one holding or input register"));
  function_combo->addItem(QStringLiteral("03 保持寄存器/Holding register"), 3);
  function_combo->addItem(QStringLiteral("04 输入寄存器/Input register"), 4);
  address_box = Named(new QSpinBox(this), QStringLiteral("寄存器地址/Register address"),
                      QStringLiteral("探测读取的寄存器/The register the probe reads"));
  address_box->setRange(0, 65535);
  timeout_box =
      Named(new QSpinBox(this), QStringLiteral("应答超时/Response time-out"),
            QStringLiteral("设备开始应答的时限/How long a device has to start answering"));
  // Shares its limits with the read timing dialog's time-out field.
  timeout_box->setRange(kResponseTimeoutRange.min, kResponseTimeoutRange.max);
  timeout_box->setValue(100);
  timeout_box->setSuffix(QStringLiteral(" ms"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("查找/&Look for："), kind_combo);
  form->addRow(QStringLiteral("从站地址/&Ids："), ids_edit);
  form->addRow(QStringLiteral("波特率/&Bauds："), bauds_edit);
  form->addRow(QStringLiteral("帧格式/&Formats："), formats_edit);
  form->addRow(QStringLiteral("探测/&Probe："), function_combo);
  form->addRow(QStringLiteral("地址/&Address："), address_box);
  form->addRow(QStringLiteral("超时/&Time-out："), timeout_box);

  start_button =
      Named(new QPushButton(QStringLiteral("开始/&Start"), this), QStringLiteral("开始/Start"),
            QStringLiteral("开始扫描，再按取消/Start the scan; press again to cancel"));
  apply_button =
      Named(new QPushButton(QStringLiteral("应用/A&pply"), this), QStringLiteral("应用/Apply"),
            QStringLiteral("把所选设备的地址和串口设置用到功能区/Apply the selected "
                           "device's id and line to the ribbon"));
  apply_button->setEnabled(false);
  progress = Named(new QProgressBar(this), QStringLiteral("扫描进度/Scan progress"),
                   QStringLiteral("已探测/Probes sent"));
  // The bar stays empty until Start sets the real number of probes.
  progress->setRange(0, 1);
  progress->setValue(0);
  time_left = Named(new QLabel(this), QStringLiteral("剩余时间/Time left"),
                    QStringLiteral("估计剩余时间/Estimated time left"));
  status = Named(new QLabel(this), QStringLiteral("状态/Status"),
                 QStringLiteral("扫描的状态/What the scan is doing"));
  status->setWordWrap(true);
  found_list = Named(new QTreeWidget(this), QStringLiteral("找到的设备/Devices found"),
                     QStringLiteral("双击应用/Double-click to apply to the ribbon"));
  found_list->setRootIsDecorated(false);
  found_list->setHeaderLabels({QStringLiteral("地址/Id"), QStringLiteral("波特率/Baud"),
                               QStringLiteral("格式/Format"), QStringLiteral("回复/Reply"),
                               QStringLiteral("时间/Time"), QStringLiteral("标识/Identity")});
  found_list->header()->setStretchLastSection(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("关闭/Close"));
  buttons->button(QDialogButtonBox::Close)
      ->setToolTip(QStringLiteral("取消扫描并关闭/Cancel the scan and close"));
  connect(buttons, &QDialogButtonBox::rejected, this, &SlaveScanDialog::reject);
  // One button both starts and cancels; running() picks which.
  connect(start_button, &QPushButton::clicked, this, [this] { running() ? Cancel() : Start(); });
  connect(apply_button, &QPushButton::clicked, this, &SlaveScanDialog::ApplySelected);
  connect(found_list, &QTreeWidget::itemActivated, this, &SlaveScanDialog::ApplySelected);
  // Apply is usable only while a row is current.
  connect(found_list, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { apply_button->setEnabled(item != nullptr); });
  // Switching between slaves and modules changes which fields apply.
  connect(kind_combo, &QComboBox::currentIndexChanged, this, &SlaveScanDialog::ShowRunning);

  auto* run_row = new QHBoxLayout;
  run_row->addWidget(start_button);
  run_row->addWidget(progress, 1);
  run_row->addWidget(time_left);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(run_row);
  layout->addWidget(status);
  layout->addWidget(found_list, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(apply_button);
  bottom->addStretch(1);
  bottom->addWidget(buttons);
  layout->addLayout(bottom);
  resize(640, 480);
  // Sets the first enabled states and button text for the default kind and the port as it is now.
  ShowRunning();
}

// The job holds its own copy of the shared flag, so setting it here stays valid after the dialog
// is gone.
SlaveScanDialog::~SlaveScanDialog() {
  // The worker may still run it: it ends at its next look.
  if (cancelled) *cancelled = true;
}

bool SlaveScanDialog::LookingForModules() const {
  return kind_combo->currentData().toInt() == kModules;
}

void SlaveScanDialog::Start() {
  // A scan is running while the flag exists, and Start does nothing then.
  if (cancelled) return;
  ShowRunning();  // the port may have changed since: which lists count
  const bool modules = LookingForModules();
  // Module probes need a serial line, so on a Modbus TCP server the scan does not start and the
  // status says why.
  if (modules && OnServer()) {
    status->setText(QString::fromStdU16String(kNeedsSerialLine));
    return;
  }
  ScanPlan plan;
  plan.modbus_tcp = OnServer();
  // All three lists are parsed into the plan up front; the first enabled one with an error, in the
  // order ids, rates, formats, is reported.
  const struct {
    QLineEdit* edit;
    const char* name;
    ScanListError error;
  } lists[] = {
      {ids_edit, "从站地址/Slave ids", ParseIdList(ids_edit->text().toStdString(), plan.ids)},
      {bauds_edit, "波特率/Baud rates",
       ParseBaudList(bauds_edit->text().toStdString(), plan.bauds)},
      {formats_edit, "帧格式/Formats",
       ParseFormatList(formats_edit->text().toStdString(), plan.formats)},
  };
  for (const auto& list : lists) {
    // A greyed list (a server's line, the ids when looking for modules) is not read.
    if (!list.error.ok() && list.edit->isEnabled()) {
      status->setText(QString::fromStdString(ScanListMessage(list.name, list.error)));
      list.edit->setFocus();
      list.edit->selectAll();
      return;
    }
  }
  // The open port is checked after the lists, so list errors show even while the port is closed.
  if (!session.open()) {
    status->setText(QString::fromStdU16String(kPortNotOpen));
    return;
  }
  plan.function = static_cast<uint8_t>(function_combo->currentData().toInt());
  plan.address = static_cast<uint16_t>(address_box->value());
  plan.timeout = std::chrono::milliseconds(timeout_box->value());
  found_list->clear();
  progress->setValue(0);
  // A fresh flag for each scan. Its existence is what running() reports, so the ShowRunning that
  // follows turns Start into Cancel and greys the fields.
  cancelled = std::make_shared<std::atomic<bool>>(false);
  ShowRunning();
  if (modules) {
    StartModules(plan);
  } else {
    StartSlaves(plan);
  }
}

// Reports come through the inbox, which outlives no dialog: a scan that ends
// after the dialog has gone reports to nobody.
void SlaveScanDialog::StartSlaves(const ScanPlan& plan) {
  // The bar counts probes; the time left is ScanWireBudget rounded up to whole milliseconds.
  progress->setRange(0, static_cast<int>(ProbeCount(plan)));
  time_left->setText(Seconds(std::chrono::ceil<std::chrono::milliseconds>(ScanWireBudget(plan))));
  // The job copies the plan and the flag and holds the port by reference, which is why the session
  // must outlive the dialog. The dialog itself is touched only inside closures handed to send.
  session.Run([&port = session.port(), plan, flag = cancelled, send = inbox->MakeSender(), this] {
    ScanListener listener;
    listener.found = [&send, this](const FoundDevice& device) {
      send([this, device] { Found(device); });
    };
    listener.progress = [&send, this](const ScanProgress& step) {
      send([this, step] { Stepped(step); });
    };
    ScanResult result;
    SlaveScan scan(plan);
    const bool ran =
        port.RunOnDevice([&](SerialDevice& device, Clock& clock, const StopCheck& stop) {
          // The scan stops on either the dialog's cancel flag or the port's own stop check.
          result = scan.Run(device, clock, listener, [&] { return *flag || stop(); });
        });
    // Ended is always sent. ran is false when RunOnDevice did not run the body, and Ended reports
    // that as the port not being open.
    send([this, result, ran] { Ended(result, ran); });
  });
}

// Every rate for each frame in turn, "$AAM" at every address.
void SlaveScanDialog::StartModules(const ScanPlan& plan) {
  // Two rates and two formats, for example, give 256 × 2 × 2 = 1024 probes.
  const size_t total = kModuleAddresses * plan.bauds.size() * plan.formats.size();
  std::chrono::microseconds budget{0};
  for (const ScanFormat& format : plan.formats) {
    for (uint32_t baud : plan.bauds) {
      // Each rate and format adds one probe's budget times the 256 addresses.
      budget += ProbeWireBudget(ScanLine(baud, format), kModuleProbeLength, plan.timeout) *
                static_cast<int64_t>(kModuleAddresses);
    }
  }
  progress->setRange(0, static_cast<int>(total));
  time_left->setText(Seconds(std::chrono::ceil<std::chrono::milliseconds>(budget)));
  session.Run([&port = session.port(), plan, total, flag = cancelled, send = inbox->MakeSender(),
               this] {
    ScanResult result;
    const bool ran = port.RunOnDevice([&](SerialDevice& device, Clock& clock,
                                          const StopCheck& stop) {
      const StopCheck stopped = [&] { return *flag || stop(); };
      for (const ScanFormat& format : plan.formats) {
        // One ModuleScan per format, each running over all the chosen rates.
        ModuleScan scan(ModulePlan{plan.bauds, ScanLine(0, format), plan.timeout});
        // The probes of earlier formats, so the count keeps rising across formats instead of
        // restarting.
        const size_t before = result.probes;
        const ModuleScanResult run = scan.Run(
            device, clock,
            [&](const FoundModule& module) {
              send([this, module, format] { FoundOne(module, format); });
            },
            [&](size_t done, size_t) {
              result.probes = before + done;
              ScanProgress step;
              step.done = result.probes;
              step.total = total;
              // done counts from 1 within this format, 256 per rate: done 256 is still the first
              // rate and 257 is the second.
              step.baud = plan.bauds[(done - 1) / kModuleAddresses];
              step.format = format;
              // What the rest takes on a silent line at this setting.
              step.left = std::chrono::ceil<std::chrono::milliseconds>(
                  ProbeWireBudget(ScanLine(step.baud, format), kModuleProbeLength, plan.timeout) *
                  static_cast<int64_t>(total - step.done));
              send([this, step] { Stepped(step); });
            },
            stopped);
        result.found += run.found;
        // A cancel or a lost port ends the job without running the later formats, and result.end
        // says which.
        if (run.cancelled || run.port_gone) {
          result.end = run.cancelled ? ScanEnd::kCancelled : ScanEnd::kDeviceLost;
          return;
        }
      }
    });
    send([this, result, ran] { Ended(result, ran); });
  });
}

// False whenever the port is closed.
bool SlaveScanDialog::OnServer() const {
  return session.open() && session.port().modbus_tcp();
}

// Only sets the flag; the idle state returns when the job's Ended arrives.
void SlaveScanDialog::Cancel() {
  if (cancelled) *cancelled = true;
  status->setText(QStringLiteral("正在取消/Cancelling…"));
}

// Esc or Close during a scan only cancels it; pressing again after the scan has ended closes the
// dialog.
void SlaveScanDialog::reject() {
  if (cancelled) {
    Cancel();
    return;
  }
  QDialog::reject();
}

// Called at construction, on start, on end and on a kind change, it derives every enabled state
// from running(), the kind and the port.
void SlaveScanDialog::ShowRunning() {
  const bool on = running();
  start_button->setText(on ? QStringLiteral("取消/Can&cel") : QStringLiteral("开始/&Start"));
  // Modules have no slave id or register; a server has no line to set.
  const bool modules = LookingForModules();
  // Bauds and formats grey out only when scanning slaves on a server. Looking for modules there
  // leaves them enabled, and Start then reports the need for a serial line.
  const bool no_line = OnServer() && !modules;
  for (QWidget* edit : std::initializer_list<QWidget*>{ids_edit, function_combo, address_box}) {
    edit->setEnabled(!on && !modules);
  }
  for (QWidget* edit : std::initializer_list<QWidget*>{bauds_edit, formats_edit}) {
    edit->setEnabled(!on && !no_line);
  }
  bauds_edit->setToolTip(no_line ? kUnitIdsOnly : kBaudsTip);
  formats_edit->setToolTip(no_line ? kUnitIdsOnly : kFormatsTip);
  kind_combo->setEnabled(!on);
  timeout_box->setEnabled(!on);
  // When idle, the status text is left as it is, so the last result or error stays shown.
  if (on) status->setText(QStringLiteral("正在扫描/Scanning…"));
}

// Fills one row per Modbus device; Apply reads the UserRole data, not the texts.
void SlaveScanDialog::Found(const FoundDevice& device) {
  auto* item = new QTreeWidgetItem(found_list);
  item->setText(kId, QString::number(device.id));
  item->setData(kId, Qt::UserRole, device.id);
  // On a server (rate 0) there is no line to show, and Apply sets the id alone.
  item->setText(kBaud, device.baud == 0 ? QStringLiteral("—") : QString::number(device.baud));
  item->setData(kBaud, Qt::UserRole, device.baud);
  item->setText(kFormat, device.baud == 0 ? QStringLiteral("—")
                                          : QString::fromStdString(FormatName(device.format)));
  // The parity index comes from the second letter of the format's name, e.g. the 'E' of "8E1"
  // looked up in kParityLetters.
  item->setData(kFormat, Qt::UserRole, IndexInTable(kParityLetters, FormatName(device.format)[1]));
  // The stop-bit index is kept in the kReply column's UserRole data.
  item->setData(kReply, Qt::UserRole,
                IndexInTable(kStopBitCounts, device.format.stop_bits == StopBits::Two ? 2 : 1));
  // An exception reply shows the mark ReplyCheckMark gives; any other reply shows just "Reply".
  item->setText(kReply, device.reply.verdict == ReplyVerdict::kException
                            ? QString::fromStdU16String(ReplyCheckMark(device.reply))
                            : QStringLiteral("回复/Reply"));
  // The count is divided by 1000 and shown as milliseconds with one decimal: 12345 shows "12.3
  // ms".
  item->setText(kTime, QStringLiteral("%1 ms").arg(
                           static_cast<double>(device.reply_time.count()) / 1000.0, 0, 'f', 1));
  item->setText(kIdentity, QString::fromStdString(IdentityText(device)));
  // The first row found becomes current, which enables Apply.
  if (!found_list->currentItem()) found_list->setCurrentItem(item);
}

void SlaveScanDialog::FoundOne(const FoundModule& module, const ScanFormat& format) {
  auto* item = new QTreeWidgetItem(found_list);
  // The address is shown as two upper-case hex digits: 10 shows "0A".
  item->setText(kId, QStringLiteral("%1").arg(module.address, 2, 16, QLatin1Char('0')).toUpper());
  item->setData(kId, Qt::UserRole, -1);  // the line alone is applied
  item->setText(kBaud, QString::number(module.baud));
  item->setData(kBaud, Qt::UserRole, module.baud);
  item->setText(kFormat, QString::fromStdString(FormatName(format)));
  item->setData(kFormat, Qt::UserRole, IndexInTable(kParityLetters, FormatName(format)[1]));
  item->setData(kReply, Qt::UserRole,
                IndexInTable(kStopBitCounts, format.stop_bits == StopBits::Two ? 2 : 1));
  item->setText(kReply, QStringLiteral("模块/Module"));
  item->setText(kIdentity, QString::fromStdString(module.name));
  if (!found_list->currentItem()) found_list->setCurrentItem(item);
}

// Runs on each progress report the job sends.
void SlaveScanDialog::Stepped(const ScanProgress& step) {
  progress->setValue(static_cast<int>(step.done));
  time_left->setText(Seconds(step.left));
  status->setText(QStringLiteral("正在扫描/Scanning %1 %2…")
                      .arg(step.baud)
                      .arg(QString::fromStdString(FormatName(step.format))));
}

// The flag is cleared first, so ShowRunning restores the idle fields and Start can run again.
void SlaveScanDialog::Ended(const ScanResult& result, bool ran) {
  cancelled.reset();
  ShowRunning();
  QString text;
  if (!ran) {
    text = QString::fromStdU16String(kPortNotOpen);
  } else if (result.end == ScanEnd::kCancelled) {
    // Shows the probes sent against the total, e.g. "Cancelled: 300 / 1024".
    text = QStringLiteral("已取消/Cancelled: %1 / %2").arg(result.probes).arg(progress->maximum());
  } else if (result.end != ScanEnd::kFinished) {
    text = QStringLiteral("串口已断开/The port has gone");
  } else {
    // A finished scan sets the time left to "0:00", and its status shows only the count found.
    time_left->setText(Seconds(std::chrono::milliseconds(0)));
  }
  // Every outcome ends with the number found, after two spaces when a message comes first.
  text += (text.isEmpty() ? QString() : QStringLiteral("  ")) +
          QStringLiteral("找到/Found: %1").arg(result.found);
  status->setText(text);
}

// Does nothing without a current row or during a scan. A module row sends id -1 and a server row
// sends baud 0, as the signal's rules require.
void SlaveScanDialog::ApplySelected() {
  const QTreeWidgetItem* item = found_list->currentItem();
  if (!item || running()) return;
  emit applyRequested(
      item->data(kId, Qt::UserRole).toInt(), item->data(kBaud, Qt::UserRole).toUInt(),
      item->data(kFormat, Qt::UserRole).toInt(), item->data(kReply, Qt::UserRole).toInt());
}

}  // namespace qelmor::gui
