#pragma once
// TModalForm: the window behaviour of every form of the program. A form
// cannot be closed, minimised or maximised by the system's means (no such
// buttons, close requests ignored, Escape never closes it by itself); it
// sees every key before its focused control (FormKeyDown), and Enter presses
// the focused button or else the default button, Escape the first visible
// cancel button, before any key filter of a field sees them. A form closes
// only when its modal result is set (a button with a modal result, or
// SetModalResult). Its border does not size (SetClientSize); a form shown
// without an owner while the program's own backdrop is up (the kiosk
// session's, TKioskSession) takes the backdrop for its owner, and so stands
// centred on it.

#include <QDialog>

class TKemBtn;

class TModalForm : public QDialog {
  Q_OBJECT

 public:
  // The window flags of a form with a fixed border: a caption, no boxes.
  static constexpr Qt::WindowFlags kFixedFormFlags =
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;

  explicit TModalForm(QWidget* parent = nullptr);
  ~TModalForm() override;

  // Closes the form with result (1 OK, 2 cancel, 6 yes, 7 no).
  void SetModalResult(int result) { done(result); }

  // The button that Enter presses when no button has the focus.
  void SetDefaultButton(TKemBtn* button) { defaultButton_ = button; }
  TKemBtn* DefaultButton() const { return defaultButton_; }

  // Sets the client area's size; the border stays fixed.
  void SetClientSize(int width, int height);

  void reject() override {}
  void setVisible(bool visible) override;

 protected:
  // Sees every key pressed in the form before the focused control; returns
  // true when it consumed the key.
  virtual bool FormKeyDown(QKeyEvent* event);

  void closeEvent(QCloseEvent* event) override;
  // A window manager may still offer to minimise: the form comes back at
  // once, since nothing on the locked station could bring it back later.
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool HandleDialogKey(QKeyEvent* event);
  TKemBtn* FirstCancelButton() const;

  TKemBtn* defaultButton_ = nullptr;
};
