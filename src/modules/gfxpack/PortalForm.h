#pragma once

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

namespace modules {

// Rows of a portal and the field whose data it lists.
class PortalForm : public QDialog {
public:
    PortalForm(int rows, const QString& dataName, const QStringList& fieldNames);
    int rows() const { return rows_.value(); }
    QString dataName() const { return dataName_.currentText(); }

private:
    QVBoxLayout layout_;
    QFormLayout form_;
    QSpinBox rows_;
    QComboBox dataName_;
    QDialogButtonBox buttons_;
};

} // namespace modules
