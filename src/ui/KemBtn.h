#pragma once
// TKemBtn: the push button of every form. It behaves as a standard push
// button with the roles of a dialog button (default: Enter, cancel: Escape,
// a modal result that closes its form) and paints itself: a one-pixel raised
// or sunken edge, the caption centred in its own colour, engraved when
// disabled, and a dotted focus frame three pixels inside the edge.

#include <QColor>
#include <QPushButton>

class TKemBtn : public QPushButton {
  Q_OBJECT

 public:
  explicit TKemBtn(const QString& caption, QWidget* parent = nullptr);

  // The caption's colour; an invalid colour means the form's text colour.
  void SetCaptionColor(const QColor& color);
  QColor CaptionColor() const;

  void SetCancel(bool cancel) { cancel_ = cancel; }
  bool IsCancel() const { return cancel_; }
  void SetModalResult(int result) { modalResult_ = result; }
  int ModalResult() const { return modalResult_; }

 protected:
  // The second click of a double click is no press: the first one has
  // already moved the form on (to the next task, the next form, a question),
  // and a participant who double-clicks out of habit must not act unseen on
  // what came. A deliberate second click is a click as ever.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void CloseFormWithResult();

  QColor captionColor_;
  bool cancel_ = false;
  int modalResult_ = 0;
};
