#pragma once
// The application object and its hooks:
// - the error display: the program's error raised while an event is handled
//   (a click, a key) is shown in the program's message box and the form
//   stays open as it was;
// - the keyboard-layout hot keys: Alt+Insert selects the Russian layout and
//   Alt+Delete the US English one, on the key's release, with Alt alone;
//   the key goes on to its target as usual;
// - clicks on a form that a modal window blocks: a beep when the program is
//   in front, otherwise the modal window is brought to the front;
// - the desktop session may not end while the program runs.

#include <QApplication>

class TMessages;
class TPlatform;
class QWindow;

class TKemApplication : public QApplication {
 public:
  TKemApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Installs the error display and the hot keys; nullptrs remove them.
  void InstallHooks(TMessages* messages, TPlatform* platform);

 private:
  TMessages* messages_ = nullptr;
  TPlatform* platform_ = nullptr;
};

// Alt+Insert / Alt+Delete on release → SelectLayout(419 / 409). Returns
// whether the key was one of them; the key is never consumed.
bool HandleLayoutHotKey(QEvent* event, TPlatform& platform);

// A mouse press on window clicked while another window is modal: beep when
// the modal window has the focus, otherwise raise and activate it. Returns
// false when clicked is not blocked.
bool HandleBlockedClick(QWindow* clicked, TPlatform& platform);
