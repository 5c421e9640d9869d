/*
 * Ties a combo box to a lookup table's model, showing one column and reading the key from the
 * chosen row; until SetListSource is called, Value stays null.
 */
#include "app/LookupComboBox.h"

#include "app/LookupTable.h"

#include <QSqlRecord>

#include <utility>

namespace pennaro {

TLookupComboBox::TLookupComboBox(QWidget* parent) : QComboBox(parent) { setEditable(false); }

void TLookupComboBox::SetListSource(TLookupTable& table, QString keyField, QString listField) {
  table_ = &table;
  keyField_ = std::move(keyField);
  listField_ = std::move(listField);
  setModel(&table.Model());
  // Runs after the box's own reset handling, which may have chosen a row.
  connect(&table.Model(), &QAbstractItemModel::modelReset, this, &TLookupComboBox::ListFilled);
  ListFilled();
}

void TLookupComboBox::ListFilled() {
  if (table_ != nullptr) {
    // A cleared model has no columns, so indexOf gives -1 and the column shown before is kept.
    const int column = table_->Model().record().indexOf(listField_);
    if (column >= 0 && column != modelColumn()) setModelColumn(column);
  }
  setCurrentIndex(-1);
}

QVariant TLookupComboBox::Value() const {
  const int row = currentIndex();
  if (table_ == nullptr || row < 0) return QVariant();
  return table_->Model().record(row).value(keyField_);
}

}  // namespace pennaro
