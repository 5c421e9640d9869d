#pragma once
// A fixed-list lookup box over a lookup table: shows one column, keeps the chosen row's key as
// its value. Nothing is chosen after a fill: a combo box would pick the first row by itself,
// and the import's required-field checks would then never fire.
#include <QComboBox>
#include <QString>
#include <QVariant>

namespace pennaro {

class TLookupTable;

class TLookupComboBox final : public QComboBox {
  Q_OBJECT
 public:
  explicit TLookupComboBox(QWidget* parent = nullptr);

  void SetListSource(TLookupTable& table, QString keyField, QString listField);

  // The chosen row's key; a null value when no row is chosen.
  QVariant Value() const;

  // After the table was read: show the list column and choose nothing.
  void ListFilled();

 private:
  TLookupTable* table_ = nullptr;
  QString keyField_;
  QString listField_;
};

}  // namespace pennaro
