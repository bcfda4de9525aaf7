#pragma once
// TPanel: a flat area with up to two one-pixel bevels (outer and inner,
// each raised, lowered or none) and an optional caption centred in it, as
// the forms group their controls and show the session number.

#include <QWidget>

class TPanel : public QWidget {
 public:
  enum class Bevel { None, Raised, Lowered };

  TPanel(QWidget* parent, const QRect& geometry, Bevel outer, Bevel inner,
         const char* objectName);

  void SetCaption(const QString& caption);
  QString Caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void DrawBevel(class QPainter& p, const QRect& r, Bevel bevel) const;

  Bevel outer_;
  Bevel inner_;
  QString caption_;
};
