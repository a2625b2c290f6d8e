#pragma once
// The Modbus console: binds the form's widgets and timer 11 to the core
// console.

#include <QWidget>

#include <string>

namespace qelmor {
class CComPort;
}

class QComboBox;
class QPlainTextEdit;

class Cmy02View : public QWidget {
  Q_OBJECT

 public:
  explicit Cmy02View(qelmor::CComPort& port, QWidget* parent = nullptr);

  // Builds a request for the library tree into the command edit and empties
  // the response.
  void ShowRequest(int slave, int function, int address, int quantity, const std::u16string& data,
                   const std::u16string& radix);
  // Selects a reply format; an index beyond the list leaves none selected.
  void SetReplyFormat(int index);

 private:
  qelmor::CComPort& port;
  QPlainTextEdit* command_edit;
  QPlainTextEdit* response_edit;
  QComboBox* format_list;
};
