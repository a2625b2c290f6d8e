#pragma once
// The character-protocol console: binds the form's widgets and timer 10 to
// the core console.

#include <QWidget>

#include <string>

namespace qelmor {
class CComPort;
}

class QLineEdit;

class Cmy01View : public QWidget {
  Q_OBJECT

 public:
  explicit Cmy01View(qelmor::CComPort& port, QWidget* parent = nullptr);

  // Puts a library command into the command edit and empties the response.
  void ShowCommand(const std::u16string& command);

 private:
  qelmor::CComPort& port;
  QLineEdit* command_edit;
  QLineEdit* response_edit;
};
