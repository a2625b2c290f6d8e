#pragma once
// "串口的高级设置": the read timing of the character exchange. The left group
// pictures the read loop; the right one edits its three numbers, each checked
// against its range when the user presses OK.

#include <QDialog>

class QCheckBox;
class QLineEdit;

class CCOM_SeniorDlg : public QDialog {
  Q_OBJECT

 public:
  // Shows the four values as given; the caller copies them back after OK.
  CCOM_SeniorDlg(int time1, int time2, int max_num, int show_i, QWidget* parent = nullptr);

  // Checks the fields in order; the first bad one gets a warning and the
  // focus, and the dialog stays open. Otherwise the values are taken.
  void accept() override;

  QLineEdit* Time1Edit() const { return time1_edit; }
  QLineEdit* Time2Edit() const { return time2_edit; }
  QLineEdit* MaxNumEdit() const { return max_num_edit; }
  QCheckBox* ShowICheck() const { return show_i_check; }

  int time1;
  int time2;
  int max_num;
  int show_i;

 private:
  // The field's value when it is an integer in [low, high]; otherwise warns,
  // focuses the field and returns false.
  bool ExchangeInt(QLineEdit* edit, int low, int high, int& value);

  QLineEdit* time1_edit;
  QLineEdit* time2_edit;
  QLineEdit* max_num_edit;
  QCheckBox* show_i_check;
};
